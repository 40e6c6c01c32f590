#pragma once

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QIcon>
#include <QIconEngine>

#include <memory>

class QSvgRenderer;

namespace Lzk {

// Paints a one-colour SVG icon in a colour per mode by replacing the placeholder colour of
// the icon files; an optional second SVG shows the checked state.
class MonoSvgIconEngine final : public QIconEngine
{
public:
    using ColourMap = QHash<QIcon::Mode, QColor>;

    static inline const QByteArray OrigCol{"#0D0D0D"};

    MonoSvgIconEngine(const QByteArray &svgOff,
                      const QByteArray &svgOn,
                      const ColourMap &coloursOff,
                      const ColourMap &coloursOn);
    ~MonoSvgIconEngine() override;

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine *clone() const override;

    QByteArray svgBytes(QIcon::Mode mode, QIcon::State state) const;
    // Parsed once per mode and state.
    std::shared_ptr<QSvgRenderer> renderer(QIcon::Mode mode, QIcon::State state);
    int rendererCount() const { return int(m_renderers.size()); }

private:
    QByteArray substitutedSvg(QIcon::Mode mode, QIcon::State state) const;

    QByteArray m_svgOff;
    QByteArray m_svgOn;
    ColourMap m_coloursOff;
    ColourMap m_coloursOn;
    QHash<std::pair<int, int>, std::shared_ptr<QSvgRenderer>> m_renderers;
};

} // namespace Lzk
