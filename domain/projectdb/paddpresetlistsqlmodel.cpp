#include "paddpresetlistsqlmodel.h"

namespace Lzl {

PaddPresetListSqlModel::PaddPresetListSqlModel(const QString &table,
                                               const Lzk::DeviceConfigRepo *repo,
                                               std::shared_ptr<Lzk::PresetContext> context,
                                               QObject *parent,
                                               const QSqlDatabase &db)
    : PresetListSqlModel(table, repo, std::move(context), parent, db)
{}

bool PaddPresetListSqlModel::checkPresetForRow(const Lzk::DPreset *, int)
{
    return true;
}

int PaddPresetListSqlModel::presetStateInternal(int) const
{
    return 0;
}

bool PaddPresetListSqlModel::savePresetToNewRow(const QString &name,
                                                const Lzk::DPreset *preset,
                                                const QByteArray &picture,
                                                const QString &pictureFormat)
{
    QSqlRecord record = prepareRecordForNewPreset(name, preset);
    record.setValue(QStringLiteral("picture_data"), picture);
    record.setValue(QStringLiteral("picture_format"), pictureFormat);
    record.setGenerated(QStringLiteral("picture_data"), true);
    record.setGenerated(QStringLiteral("picture_format"), true);
    return setRecordForNewRow(record);
}

QPixmap PaddPresetListSqlModel::getPixmap(int row) const
{
    const QByteArray bytes = data(index(row, 4)).toByteArray();
    const QString format = data(index(row, 5)).toString();
    QPixmap pixmap;
    if (!bytes.isEmpty() && !format.isEmpty())
        pixmap.loadFromData(bytes, format.toUtf8().constData());
    return pixmap;
}

} // namespace Lzl
