#include "momlogging.h"

#include <QLoggingCategory>

namespace Lzl::Mom {

namespace {

Q_LOGGING_CATEGORY(lcMom, "zk.domain.mom", QtWarningMsg)

QString &loggingDirRef()
{
    static QString dir;
    return dir;
}

} // namespace

void setLoggingDir(const QString &dir)
{
    qCDebug(lcMom) << "Writing VUZ Log output to" << dir;
    loggingDirRef() = dir;
}

QString loggingDir()
{
    return loggingDirRef();
}

} // namespace Lzl::Mom
