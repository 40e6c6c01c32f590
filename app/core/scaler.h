#pragma once

#include <QSize>

class QPixmap;
class QWidget;

namespace Lzk {

// Turns design sizes into screen pixels. The factor is process-wide and 1.0 until init.
class Scaler final
{
public:
    explicit Scaler(const QWidget *widget = nullptr)
        : m_widget(widget)
    {}

    // The primary screen's logical DPI over 96, times the application font's point size
    // (at most maxPointSize) over 8.25.
    static void init(double maxPointSize);
    static double factor() { return s_factor; }
    static void setFactor(double factor) { s_factor = factor; }

    static int px(int value);
    static double pxF(int value) { return value * s_factor; }
    static QSize size(const QSize &size) { return {px(size.width()), px(size.height())}; }
    // count average characters of the application font for the bound widget.
    int chars(int count) const;

private:
    const QWidget *m_widget = nullptr;
    static inline double s_factor = 1.0;
};

double computeScalingFactor(const QWidget *widget);
double computePrimaryScreenScalingFactor(double pointSize);
QSize tableCellSizeForTextOfLength(int length);
// The image centred on a transparent pixmap of the size; a larger image is cut evenly.
QPixmap padPixmapToSize(const QPixmap &image, const QSize &size);

} // namespace Lzk
