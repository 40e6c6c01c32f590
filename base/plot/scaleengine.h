#pragma once

#include "scalediv.h"
#include "scalemap.h"

namespace Lzk {

// Divides an axis range into ticks. A linear and a log10 engine live here; axes with other
// divisions subclass the abstract engine.
class AbstractScaleEngine
{
public:
    virtual ~AbstractScaleEngine() = default;

    // stepSize 0 chooses the major step from maxMajorSteps.
    virtual ScaleDiv divideScale(double x1,
                                 double x2,
                                 int maxMajorSteps,
                                 int maxMinorSteps,
                                 double stepSize = 0.0) const = 0;
    virtual ScaleMap::Transformation transformation() const = 0;
    // Whether the engine can show the range at all; the plot keeps the last accepted one.
    virtual bool accepts(double x1, double x2) const;

    void setBase(double base) { m_base = base > 1.0 ? base : 10.0; }
    double base() const { return m_base; }

protected:
    // A step of 1, 2 or 5 times a power of the base that divides width into at most
    // maxSteps parts.
    double divideInterval(double width, int maxSteps) const;

private:
    double m_base = 10.0;
};

class LinearScaleEngine final : public AbstractScaleEngine
{
public:
    explicit LinearScaleEngine(double base = 10.0) { setBase(base); }

    ScaleDiv divideScale(double x1,
                         double x2,
                         int maxMajorSteps,
                         int maxMinorSteps,
                         double stepSize = 0.0) const override;
    ScaleMap::Transformation transformation() const override
    {
        return ScaleMap::Transformation::Linear;
    }
};

// Majors on whole decades, minors on the integer multiples between them. Ranges under one
// decade fall back to linear ticks.
class LogScaleEngine final : public AbstractScaleEngine
{
public:
    ScaleDiv divideScale(double x1,
                         double x2,
                         int maxMajorSteps,
                         int maxMinorSteps,
                         double stepSize = 0.0) const override;
    ScaleMap::Transformation transformation() const override
    {
        return ScaleMap::Transformation::Log10;
    }
    bool accepts(double x1, double x2) const override;
};

} // namespace Lzk
