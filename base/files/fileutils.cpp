#include "fileutils.h"

#include <base/core/logging.h>

#include <QDesktopServices>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>

namespace Lzk {

namespace {

QString &appDataOverride()
{
    static QString path;
    return path;
}

} // namespace

QDir appDataDir()
{
    const QString &path = appDataOverride();
    if (!path.isEmpty())
        return QDir(path);
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));
}

void setAppDataDir(const QString &path)
{
    appDataOverride() = path;
}

void setAppDataDirFromEnvironment()
{
    if (qEnvironmentVariableIsSet("ZKS_APPDATA_DIR"))
        setAppDataDir(QString::fromUtf8(qgetenv("ZKS_APPDATA_DIR")));
}

QDir appDataSubDir(const QString &name)
{
    const QDir base = appDataDir();
    if (!base.mkpath(name))
        qFatal("Failed to create AppData sub dir");
    return QDir(base.filePath(name));
}

QString makeSafeFileName(const QString &name)
{
    static const QRegularExpression unsafe(QStringLiteral(R"([<>:"/\\|?*[:cntrl:]])"));
    return name.simplified().replace(unsafe, QStringLiteral("_"));
}

QString makePathSuggestion(const QString &path, const QString &baseName, const QString &suffix)
{
    const QFileInfo info(path);
    const QDir dir = info.isDir() ? QDir(path) : info.dir();
    return dir.filePath(makeSafeFileName(baseName + QLatin1Char('.') + suffix));
}

std::string stdFilename(const QString &name)
{
    return name.normalized(QString::NormalizationForm_D).toStdString();
}

bool createMail(const QString &recipient, const QString &subject, const QString &body)
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(recipient, QUrl::DecodedMode);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), subject);
    query.addQueryItem(QStringLiteral("body"), body);
    url.setQuery(query);
    qCDebug(lcFiles) << "Opening mailto-URL:" << url << "...";
    return QDesktopServices::openUrl(url);
}

bool createMailWithAttachment(const QString &, const QString &, const QString &, const QFileInfo &)
{
    qCDebug(lcFiles) << "createMailWithAttachment is currently only supported on windows systems.";
    return false;
}

} // namespace Lzk
