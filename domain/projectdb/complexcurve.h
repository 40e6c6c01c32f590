#pragma once

#include <base/core/exception.h>
#include <base/presetdsp/curveutils.h>

#include <QMetaType>

#include <complex>
#include <utility>
#include <vector>

namespace Lzk {

// A stored frequency response: one value per point from 0 Hz to half the sample rate.
using ComplexCurve = SampledCurve;
using ComplexCurveStd = std::pair<std::vector<std::complex<float>>, SamplingMetaData>;

// The FFT buffers take only point counts n with n mod 16 = 1.
class IllegalCurveSize : public Exception
{
public:
    explicit IllegalCurveSize(quint64 pointCount)
        : Exception(QStringLiteral("Illegal curve size: %1").arg(pointCount))
    {}
};

inline bool isStorableCurveSize(quint64 pointCount)
{
    return pointCount % 16 == 1;
}

} // namespace Lzk

Q_DECLARE_METATYPE(Lzk::ComplexCurve)
