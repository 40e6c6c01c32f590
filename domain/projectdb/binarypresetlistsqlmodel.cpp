#include "binarypresetlistsqlmodel.h"

namespace Lzl {

BinaryPresetListSqlModel::BinaryPresetListSqlModel(const QSqlDatabase &db, QObject *parent)
    : QSqlQueryModel(parent)
{
    setQuery(QStringLiteral("SELECT name, data FROM binary_presets;"), db);
    while (canFetchMore())
        fetchMore();
}

QByteArray BinaryPresetListSqlModel::binaryPreset(int row) const
{
    return data(index(row, 1)).toByteArray();
}

QString BinaryPresetListSqlModel::presetName(int row) const
{
    return data(index(row, 0)).toString();
}

} // namespace Lzl
