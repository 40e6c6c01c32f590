#include "atomicdbcopy.h"

#include "projectdblogging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace Lzl {

namespace {

const QString CopySuffix = QStringLiteral("~new");
const QString NumberedCopySuffix = QStringLiteral("~new%1");

bool syncPath(const QString &path, int flags)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

void removeStaleCopies(const QString &target)
{
    const QFileInfo info(target);
    const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(info.fileName()) + QStringLiteral("~new\\d*")));
    const QDir dir = info.absoluteDir();
    const QStringList names
        = dir.entryList({info.fileName() + QStringLiteral("~new*")}, QDir::Files | QDir::Hidden);
    for (const QString &name : names) {
        if (pattern.match(name).hasMatch())
            QFile::remove(dir.absoluteFilePath(name));
    }
}

} // namespace

QString
uniquePathname(const QString &base, const QString &firstSuffix, const QString &numberedSuffix)
{
    QString candidate = base + firstSuffix;
    for (int n = 1; QFileInfo::exists(candidate); ++n)
        candidate = base + numberedSuffix.arg(n);
    return candidate;
}

bool commitCopyOver(const QString &copy, const QString &target)
{
    if (!syncPath(copy, O_RDONLY)) {
        qCWarning(lcProjectDb).noquote() << "Failed syncing" << copy << ":" << std::strerror(errno);
        QFile::remove(copy);
        return false;
    }
    // rename(2) replaces the target in one step; QFile::rename would refuse an existing one.
    if (::rename(QFile::encodeName(copy).constData(), QFile::encodeName(target).constData()) != 0) {
        qCCritical(lcProjectDb).noquote()
            << "Failed renaming file to" << target << ":" << std::strerror(errno);
        QFile::remove(copy);
        return false;
    }
    if (!syncPath(QFileInfo(target).absolutePath(), O_RDONLY | O_DIRECTORY))
        qCWarning(lcProjectDb).noquote() << "Failed syncing folder of" << target;
    return true;
}

bool vacuumIntoFileAtomically(const QSqlDatabase &db, const QString &target)
{
    removeStaleCopies(target);
    const QString copy = uniquePathname(target, CopySuffix, NumberedCopySuffix);
    QSqlQuery query(db);
    query.prepare(QStringLiteral("VACUUM INTO ?"));
    query.addBindValue(copy);
    if (!query.exec()) {
        qCWarning(lcProjectDb).noquote() << "Failed saving db:" << query.lastError().text();
        QFile::remove(copy);
        return false;
    }
    return commitCopyOver(copy, target);
}

bool attachExportSource(QSqlQuery &query, const QString &sourceFile)
{
    query.prepare(QStringLiteral("ATTACH DATABASE ? AS src;"));
    query.addBindValue(sourceFile);
    if (query.exec())
        return true;
    qCWarning(lcProjectDb).noquote() << "Failed attaching db:" << query.lastError().text();
    return false;
}

bool finishExportTransaction(QSqlDatabase &out, QSqlQuery &query, bool complete)
{
    if (!complete) {
        qCWarning(lcProjectDb).noquote() << "Failed inserting data:" << query.lastError().text();
        out.rollback();
        return false;
    }
    if (!out.commit()) {
        qCWarning(lcProjectDb).noquote() << "Failed inserting data:" << out.lastError().text();
        return false;
    }
    if (!query.exec(QStringLiteral("DETACH DATABASE src;"))) {
        qCWarning(lcProjectDb).noquote() << "Failed detaching db:" << query.lastError().text();
        return false;
    }
    return true;
}

} // namespace Lzl
