#include "modelinfo.h"

namespace Lzk {

namespace {

constexpr qsizetype nameOffset = 2;
constexpr qsizetype nameLength = 24;

} // namespace

QString modelNameFromRecord(QByteArrayView record)
{
    // A record that is present has a name, if only an empty one: never a null string.
    QString name(QLatin1StringView(""));
    if (record.size() <= nameOffset)
        return name;
    QByteArrayView field = record.sliced(nameOffset, qMin(nameLength, record.size() - nameOffset));
    const qsizetype end = field.indexOf('\0');
    if (end >= 0)
        field.truncate(end);
    name.append(QLatin1StringView(field));
    return name;
}

} // namespace Lzk
