#pragma once

#include <QColor>
#include <QSlider>

#include <optional>

namespace Lzk {

// A slider that shows a second value (the gain with a custom controller's share) as a bar
// on its groove.
class FancySlider : public QSlider
{
    Q_OBJECT
    Q_PROPERTY(int markerWidth MEMBER m_markerWidth)
    Q_PROPERTY(QColor markerColor READ markerColor WRITE setMarkerColor)
    Q_PROPERTY(int arrowHeight MEMBER m_arrowHeight)
    Q_PROPERTY(int arrowWidth MEMBER m_arrowWidth)
    Q_PROPERTY(int arrowPad MEMBER m_arrowPad)
    Q_PROPERTY(int textPad MEMBER m_textPad)
public:
    using QSlider::QSlider;

    void setMarkerValue(std::optional<int> value);
    std::optional<int> markerValue() const { return m_markerValue; }
    void setMarkerColor(const QColor &color) { m_markerColor = color; }
    QColor markerColor() const { return m_markerColor; }
    void setExtraFancy(bool extraFancy) { m_extraFancy = extraFancy; }
    // Room right of the groove, for labels aligned with it.
    int rightPadding() const;
    // The marker bar without the handle, in widget coordinates; empty without a marker.
    QPolygon markerPolygon() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<int> m_markerValue;
    int m_arrowHeight = 6;
    int m_arrowWidth = 4;
    int m_arrowPad = 2;
    int m_textPad = 2;
    int m_markerWidth = 5;
    QColor m_markerColor{Qt::black};
    bool m_extraFancy = false;
};

} // namespace Lzk
