#include "scriptoutput.h"

#include <app/core/logging.h>

#include <QDateTime>
#include <QDir>

namespace Zks::Scr {

namespace {

QString &outDirRef()
{
    static QString dir;
    return dir;
}

} // namespace

bool prepareOutDir()
{
    QDir base(QDir::current().absoluteFilePath(QStringLiteral("scr-out")));
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = stamp;
    for (int n = 1; base.exists(name); ++n)
        name = QStringLiteral("%1-%2").arg(stamp).arg(n);
    if (!base.mkpath(name)) {
        qCWarning(lcApp) << "Cannot create script output folder" << base.absoluteFilePath(name);
        return false;
    }
    outDirRef() = base.absoluteFilePath(name);
    return true;
}

QString outDir()
{
    return outDirRef();
}

} // namespace Zks::Scr
