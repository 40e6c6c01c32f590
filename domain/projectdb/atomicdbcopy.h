#pragma once

#include <QSqlDatabase>
#include <QString>

class QSqlQuery;

namespace Lzl {

// base + firstSuffix when no such file exists, else base + numberedSuffix with %1 = 1, 2, ...
QString
uniquePathname(const QString &base, const QString &firstSuffix, const QString &numberedSuffix);

// Writes a compacted copy of the database to a new name beside the target, syncs it, renames
// it over the target and syncs the folder. The target is the old or the new file whatever
// happens; on failure the copy is removed and the old file stays. Copies that an interrupted
// save left behind are removed first.
bool vacuumIntoFileAtomically(const QSqlDatabase &db, const QString &target);

// Syncs the file to disk, then renames it over the target and syncs the folder. The copy is
// removed when anything fails.
bool commitCopyOver(const QString &copy, const QString &target);

// Attaches the exported database as schema "src" of the work file; the name is bound.
bool attachExportSource(QSqlQuery &query, const QString &sourceFile);
// Ends an export's transaction on its work file: rolls back when the data is not complete,
// else commits and detaches the source schema "src". False, logged, on any failure.
bool finishExportTransaction(QSqlDatabase &out, QSqlQuery &query, bool complete);

} // namespace Lzl
