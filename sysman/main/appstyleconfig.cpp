#include "appstyleconfig.h"

#include "appiconprovider.h"

#include <app/core/logging.h>
#include <app/core/scaler.h>
#include <app/style/globalstyleparams.h>
#include <app/style/palette.h>
#include <app/style/stylesheetbuilder.h>

#include <QDir>
#include <QFile>
#include <QFont>
#include <QPainter>
#include <QPixmap>

namespace {

QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qCWarning(lcStyle) << "Cannot read style file" << path;
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

QPixmap numberPixmap(int number, int edge, const QColor &colour)
{
    QPixmap pixmap(edge, edge);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QFont font;
    font.setBold(true);
    font.setPixelSize(Lzk::Scaler::px(8));
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, QString::number(number));
    return pixmap;
}

QList<QIcon> numberedIcons()
{
    QList<QIcon> icons;
    const std::pair<QIcon::Mode, QColor> variants[] = {{QIcon::Normal, QColor(0xfff6e8)},
                                                       {QIcon::Active, QColor(0x6bcae9)},
                                                       {QIcon::Disabled, QColor(0x056a8c)}};
    for (int number = 1; number <= 99; ++number) {
        QIcon icon;
        for (const int logical : {18, 20}) {
            for (const auto &[mode, colour] : variants)
                icon.addPixmap(numberPixmap(number, Lzk::Scaler::px(logical), colour), mode);
        }
        icons.append(icon);
    }
    return icons;
}

} // namespace

QString AppStyleConfig::stylePath(const QString &name)
{
    if (!s_liveStyleDir.isEmpty()) {
        const QString live = QDir(s_liveStyleDir).filePath(name);
        if (QFile::exists(live))
            return live;
    }
    return QStringLiteral(":/") + name;
}

QString AppStyleConfig::buildFile(const QString &name)
{
    const Lzk::StyleVariables variables
        = Lzk::parseStyleVariables(readText(stylePath(QStringLiteral("style-variables.cfg"))));
    return Lzk::buildStyleSheet(readText(stylePath(name)), variables);
}

void AppStyleConfig::initPalette(const QString &liveStyleDir)
{
    s_liveStyleDir = liveStyleDir;
    Lzk::GlobalStyleParams::init(buildFile(QStringLiteral("style.qss")),
                                 QString(),
                                 std::make_unique<AppIconProvider>(s_liveStyleDir));
    Lzk::Scaler::init(10.0);
}

QString AppStyleConfig::initAndBuildStylesheet(const QWidget *)
{
    const bool customIcons = isLiveStylingActive()
                             && QDir(s_liveStyleDir).exists(QStringLiteral("icons-svg"));
    qCDebug(lcStyle) << (customIcons ? "Using custom icons" : "Using default icons");
    const QString sheet = buildFile(QStringLiteral("style.qss"));
    Lzk::GlobalStyleParams::init(sheet,
                                 buildFile(QStringLiteral("report.css")),
                                 std::make_unique<AppIconProvider>(s_liveStyleDir));
    Lzk::Palette &palette = Lzk::Palette::instance();
    palette.setWeakTextColour(QColor::fromHsv(37, 5, 70));
    palette.setEqMarkerSizeHover(Lzk::Scaler::px(20));
    palette.setEqMarkerSize(Lzk::Scaler::px(18));
    palette.setNumberedIcons(numberedIcons());
    return sheet;
}

bool AppStyleConfig::isLiveStylingActive()
{
    return !s_liveStyleDir.isEmpty();
}
