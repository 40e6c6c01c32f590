#include "globalstyleparams.h"

#include <app/core/logging.h>

#include <QCoreApplication>

#include <cmath>
#include <mutex>

namespace Lzk {

namespace {

GlobalStyleParams *s_instance = nullptr;
bool s_destroyed = false;

void destroyInstance()
{
    delete s_instance;
    s_instance = nullptr;
    s_destroyed = true;
}

} // namespace

GlobalStyleParams::GlobalStyleParams()
{
    setObjectName(QStringLiteral("GlobalStyleParams"));
    hide();
}

GlobalStyleParams::~GlobalStyleParams() = default;

GlobalStyleParams *GlobalStyleParams::instance()
{
    static std::once_flag once;
    std::call_once(once, [] {
        s_instance = new GlobalStyleParams;
        // Widgets must go while the application object still exists.
        qAddPostRoutine(destroyInstance);
    });
    return s_destroyed ? nullptr : s_instance;
}

void GlobalStyleParams::init(const QString &styleSheet,
                             const QString &reportStyleSheet,
                             std::unique_ptr<IconProvider> provider)
{
    GlobalStyleParams *params = instance();
    if (!params)
        return;
    params->setStyleSheet(styleSheet);
    params->m_reportStyleSheet = reportStyleSheet;
    params->m_provider = std::move(provider);
    params->m_muteButtonIcon = params->m_provider ? params->m_provider->muteButtonIcon() : QIcon();
    s_isInitialized = true;
    // A hidden widget is polished on demand; this applies the qproperty- values now.
    params->ensurePolished();
    QCoreApplication::processEvents();
}

QColor GlobalStyleParams::getColour(int i) const
{
    const QColor base = m_colourCycleBaseColour.toHsv();
    const int hue = (base.hsvHue() + static_cast<int>(i * m_colourCycleHueDistance)) % 360;
    return QColor::fromHsv(hue < 0 ? hue + 360 : hue, base.hsvSaturation(), base.value(), 255);
}

QColor GlobalStyleParams::getOctaveColour(int i, bool highlighted) const
{
    const QColor base = (highlighted ? m_octaveCycleHighlightColour : m_octaveCycleBaseColour).toHsv();
    const int hue = (base.hsvHue() + 45 * i) % 360;
    return QColor::fromHsv(hue < 0 ? hue + 360 : hue, base.hsvSaturation(), base.value(), 255);
}

QGradientStops GlobalStyleParams::mappingGradientStops() const
{
    const QGradient *gradient = m_mappingColourMap.gradient();
    if (!gradient) {
        qCWarning(lcStyle) << "qproperty-mappingColourMap doesn't define a gradient";
        return {};
    }
    if (gradient->stops().isEmpty())
        qCWarning(lcStyle) << "qproperty-mappingColourMap gradient defines no stops";
    return gradient->stops();
}

float GlobalStyleParams::perceptualBrightness(const QColor &colour)
{
    return static_cast<float>(0.3 * colour.red() + 0.6 * colour.green() + 0.11 * colour.blue());
}

QColor GlobalStyleParams::fontColourForBackground(const QColor &background) const
{
    return perceptualBrightness(background) > static_cast<float>(m_perceptualBrightnessThreshold)
               ? QColor(Qt::black)
               : QColor(Qt::white);
}

QPen GlobalStyleParams::aimLinePen(const QColor &colour, bool highlighted)
{
    if (highlighted)
        return QPen(QBrush(colour), 2.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    QColor weak = colour;
    weak.setAlpha(120);
    return QPen(weak);
}

std::pair<QPen, QBrush> GlobalStyleParams::eqCurveStyle(const QColor &colour)
{
    QColor fill = colour;
    fill.setAlpha(40);
    return {aimLinePen(colour, true), QBrush(fill)};
}

QColor GlobalStyleParams::eqCurveColourForListener(const QColor &colour)
{
    return colour.lighter(130);
}

QPen GlobalStyleParams::weakenPen(QPen pen)
{
    QColor colour = pen.color();
    colour.setAlphaF(std::max(0.0f, colour.alphaF() - 0.2f));
    pen.setColor(colour);
    pen.setWidthF(std::max(0.0, pen.widthF() - 1.0));
    return pen;
}

QColor GlobalStyleParams::colorBetween(const QColor &a, const QColor &b, double t)
{
    const QColor ha = a.toHsv();
    const QColor hb = b.toHsv();
    const auto mix = [t](float x, float y) { return x * (1.0 - t) + y * t; };
    return QColor::fromHsvF(mix(ha.hsvHueF(), hb.hsvHueF()),
                            mix(ha.hsvSaturationF(), hb.hsvSaturationF()),
                            mix(ha.valueF(), hb.valueF()),
                            mix(ha.alphaF(), hb.alphaF()));
}

QPen GlobalStyleParams::devCtlCusConCurvePen() const
{
    return QPen(QBrush(m_devCtlCusConCurveColour), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

// Without a provider nothing is cached, so icons asked for before init come later.
QIcon GlobalStyleParams::icon(const QString &name, IconColourScheme scheme, const QString &extra) const
{
    const IconKey key{name + QStringLiteral("++") + extra, scheme};
    if (const auto it = m_iconCache.constFind(key); it != m_iconCache.cend())
        return *it;
    if (!m_provider)
        return {};
    return *m_iconCache.insert(key, m_provider->icon(name, scheme, extra));
}

QIcon GlobalStyleParams::iconSvg(const QString &name, IconColourScheme scheme, const QString &extra) const
{
    const IconKey key{name + QStringLiteral("++") + extra + QStringLiteral("_SVG"), scheme};
    if (const auto it = m_iconCache.constFind(key); it != m_iconCache.cend())
        return *it;
    if (!m_provider)
        return {};
    return *m_iconCache.insert(key, m_provider->iconSvg(name, scheme, extra));
}

QByteArray GlobalStyleParams::iconSvgBytes(const QString &name, IconColourScheme scheme, QIcon::Mode mode) const
{
    const IconKey key{name + QStringLiteral("_M") + QString::number(int(mode)), scheme};
    if (const auto it = m_svgBytesCache.constFind(key); it != m_svgBytesCache.cend())
        return *it;
    if (!m_provider)
        return {};
    return *m_svgBytesCache.insert(key, m_provider->iconSvgBytes(name, scheme, mode));
}

QIcon GlobalStyleParams::eqTableIcon(int index, bool flag) const
{
    const std::pair<int, bool> key{index, flag};
    if (const auto it = m_eqIconCache.constFind(key); it != m_eqIconCache.cend())
        return *it;
    if (!m_provider)
        return {};
    return *m_eqIconCache.insert(key, m_provider->eqTableIcon(index, flag));
}

} // namespace Lzk
