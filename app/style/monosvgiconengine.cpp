#include "monosvgiconengine.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace Lzk {

MonoSvgIconEngine::MonoSvgIconEngine(const QByteArray &svgOff,
                                     const QByteArray &svgOn,
                                     const ColourMap &coloursOff,
                                     const ColourMap &coloursOn)
    : m_svgOff(svgOff)
    , m_svgOn(svgOn)
    , m_coloursOff(coloursOff)
    , m_coloursOn(coloursOn)
{}

MonoSvgIconEngine::~MonoSvgIconEngine() = default;

QByteArray MonoSvgIconEngine::substitutedSvg(QIcon::Mode mode, QIcon::State state) const
{
    const bool on = state == QIcon::On;
    QByteArray text = on && !m_svgOn.isEmpty() ? m_svgOn : m_svgOff;
    const ColourMap &colours = on && !m_coloursOn.isEmpty() ? m_coloursOn : m_coloursOff;
    // An invalid colour is named like black.
    const QColor colour = colours.value(mode, colours.value(QIcon::Normal));
    const QByteArray name = colour.name(QColor::HexRgb).toLatin1();
    text.replace(OrigCol, name);
    text.replace(OrigCol.toLower(), name);
    return text;
}

QByteArray MonoSvgIconEngine::svgBytes(QIcon::Mode mode, QIcon::State state) const
{
    return substitutedSvg(mode, state);
}

std::shared_ptr<QSvgRenderer> MonoSvgIconEngine::renderer(QIcon::Mode mode, QIcon::State state)
{
    const std::pair<int, int> key{int(mode), int(state)};
    if (const auto it = m_renderers.constFind(key); it != m_renderers.cend())
        return *it;
    auto renderer = std::make_shared<QSvgRenderer>(substitutedSvg(mode, state));
    m_renderers.insert(key, renderer);
    return renderer;
}

void MonoSvgIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state)
{
    renderer(mode, state)->render(painter, QRectF(rect));
}

QPixmap MonoSvgIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint(&painter, QRect(QPoint(0, 0), QPoint(size.width() - 1, size.height() - 1)), mode, state);
    return pixmap;
}

QIconEngine *MonoSvgIconEngine::clone() const
{
    auto *copy = new MonoSvgIconEngine(m_svgOff, m_svgOn, m_coloursOff, m_coloursOn);
    copy->m_renderers = m_renderers;
    return copy;
}

} // namespace Lzk
