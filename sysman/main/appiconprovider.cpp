#include "appiconprovider.h"

#include <app/core/logging.h>
#include <app/core/scaler.h>
#include <app/style/monosvgiconengine.h>
#include <app/style/palette.h>

#include <QDir>
#include <QFile>

namespace {

Lzk::MonoSvgIconEngine::ColourMap schemeColours(Lzk::IconColourScheme scheme)
{
    using Scheme = Lzk::IconColourScheme;
    switch (scheme) {
    case Scheme::Scheme1:
        return {{QIcon::Normal, QColor(0xfff6e8)}, {QIcon::Disabled, QColor(0x056a8c)}};
    case Scheme::Scheme2:
        return {{QIcon::Normal, QColor(0x056a8c)}, {QIcon::Active, QColor(0x6bcae9)}};
    case Scheme::Scheme0:
    case Scheme::Scheme3:
    case Scheme::Scheme4:
        break;
    }
    return {{QIcon::Normal, QColor(0x2b1803)}, {QIcon::Disabled, QColor(0x03151b)}};
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcStyle) << "Cannot read icon" << path;
        return {};
    }
    return file.readAll();
}

} // namespace

AppIconProvider::AppIconProvider(const QString &liveStyleDir)
    : m_liveStyleDir(liveStyleDir)
{}

QString AppIconProvider::svgPath(const QString &name) const
{
    if (!m_liveStyleDir.isEmpty()) {
        const QDir live(m_liveStyleDir);
        if (live.exists(QStringLiteral("icons-svg")))
            return live.filePath(QStringLiteral("icons-svg/%1.svg").arg(name));
    }
    return QStringLiteral(":/icons-svg/%1.svg").arg(name);
}

QIcon AppIconProvider::iconSvg(const QString &name, Lzk::IconColourScheme scheme, const QString &extra)
{
    if (scheme == Lzk::IconColourScheme::Scheme3) {
        QIcon icon(svgPath(name));
        if (!extra.isEmpty())
            icon.addFile(svgPath(extra), QSize(), QIcon::Normal, QIcon::On);
        return icon;
    }
    const QByteArray on = extra.isEmpty() ? QByteArray() : readFile(svgPath(extra));
    return QIcon(new Lzk::MonoSvgIconEngine(readFile(svgPath(name)), on, schemeColours(scheme), {}));
}

QByteArray AppIconProvider::iconSvgBytes(const QString &name, Lzk::IconColourScheme scheme, QIcon::Mode mode)
{
    const Lzk::MonoSvgIconEngine engine(readFile(svgPath(name)), {}, schemeColours(scheme), {});
    return engine.svgBytes(mode, QIcon::Off);
}

QIcon AppIconProvider::muteButtonIcon()
{
    return iconSvg(QStringLiteral("volume-up"), Lzk::IconColourScheme::Scheme0, QStringLiteral("volume-off"));
}

QIcon AppIconProvider::eqTableIcon(int index, bool)
{
    const QList<QIcon> numbered = Lzk::Palette::instance().numberedIcons();
    if (index < 0 || index >= numbered.size())
        return {};
    const int edge = Lzk::Scaler::px(Lzk::GlobalStyleParams::instance()->eqTableIconSize());
    const QSize size(edge, edge);
    QIcon icon;
    icon.addPixmap(numbered[index].pixmap(size, QIcon::Disabled), QIcon::Normal, QIcon::Off);
    icon.addPixmap(numbered[index].pixmap(size, QIcon::Normal), QIcon::Normal, QIcon::On);
    return icon;
}

QIcon AppIconProvider::icon(const QString &name, Lzk::IconColourScheme scheme, const QString &extra)
{
    const bool buttons = scheme == Lzk::IconColourScheme::Scheme0;
    const auto addBitmaps = [&](QIcon &icon, const QString &iconName, QIcon::State state) {
        const QString normalFolder = buttons ? QStringLiteral("button") : QStringLiteral("table");
        const QString disabledFolder = normalFolder + QStringLiteral("-disabled");
        const auto path = [&](const QString &folder, const QString &colour) {
            if (!m_liveStyleDir.isEmpty()) {
                const QString live = QDir(m_liveStyleDir).filePath(QStringLiteral("icons/%1/%2.png").arg(folder, iconName));
                if (QFile::exists(live))
                    return live;
            }
            return QStringLiteral(":/icons-mono/col-%1/%2.png").arg(colour, iconName);
        };
        const QColor normal = schemeColours(scheme).value(QIcon::Normal);
        const QColor disabled = schemeColours(scheme).value(QIcon::Disabled, normal);
        icon.addFile(path(normalFolder, normal.name().mid(1)), QSize(), QIcon::Normal, state);
        icon.addFile(path(disabledFolder, disabled.name().mid(1)), QSize(), QIcon::Disabled, state);
    };
    QIcon icon;
    addBitmaps(icon, name, QIcon::Off);
    if (!extra.isEmpty())
        addBitmaps(icon, extra, QIcon::On);
    return icon;
}
