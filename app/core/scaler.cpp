#include "scaler.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace Lzk {

namespace {

constexpr double DesignDpi = 96.0;
constexpr double DesignPointSize = 8.25;

double primaryScreenDpi()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInch() : DesignDpi;
}

} // namespace

void Scaler::init(double maxPointSize)
{
    const double pointSize = std::min(QApplication::font().pointSizeF(), maxPointSize);
    s_factor = computePrimaryScreenScalingFactor(pointSize);
}

int Scaler::px(int value)
{
    // std::lround rounds halves away from zero.
    return static_cast<int>(std::lround(value * s_factor));
}

int Scaler::chars(int count) const
{
    const QFont font = m_widget ? QApplication::font(m_widget) : QApplication::font();
    return count * QFontMetrics(font).averageCharWidth();
}

double computeScalingFactor(const QWidget *widget)
{
    return widget->logicalDpiX() / DesignDpi * QApplication::font().pointSizeF()
           / DesignPointSize;
}

double computePrimaryScreenScalingFactor(double pointSize)
{
    return primaryScreenDpi() / DesignDpi * pointSize / DesignPointSize;
}

QSize tableCellSizeForTextOfLength(int length)
{
    const QFontMetricsF metrics(QApplication::font("QAbstractItemView"));
    return {static_cast<int>(std::lround(length * metrics.averageCharWidth() * 1.1)),
            static_cast<int>(std::lround(metrics.height() * 1.5))};
}

QPixmap padPixmapToSize(const QPixmap &image, const QSize &size)
{
    QPixmap padded(size);
    padded.fill(Qt::transparent);
    QPainter painter(&padded);
    painter.drawPixmap((size.width() - image.width()) / 2,
                       (size.height() - image.height()) / 2,
                       image);
    return padded;
}

} // namespace Lzk
