#pragma once

namespace Lzk {

// Maps axis values to pixel positions and back, linearly or on a log10 axis.
class ScaleMap
{
public:
    enum class Transformation { Linear, Log10 };

    void setScaleInterval(double s1, double s2);
    void setPaintInterval(double p1, double p2);
    void setTransformation(Transformation transformation);

    double s1() const { return m_s1; }
    double s2() const { return m_s2; }
    double p1() const { return m_p1; }
    double p2() const { return m_p2; }
    double pDist() const { return m_p2 > m_p1 ? m_p2 - m_p1 : m_p1 - m_p2; }
    Transformation transformation() const { return m_transformation; }

    double transform(double value) const { return m_p1 + (forward(value) - m_ts1) * m_cnv; }
    double invTransform(double position) const;

private:
    double forward(double value) const;
    void update();

    double m_s1 = 0.0;
    double m_s2 = 1.0;
    double m_p1 = 0.0;
    double m_p2 = 1.0;
    double m_ts1 = 0.0;
    double m_cnv = 1.0;
    Transformation m_transformation = Transformation::Linear;
};

} // namespace Lzk
