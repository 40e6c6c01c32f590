#pragma once

#include "presetlistsqlmodel.h"

#include <QPixmap>

namespace Lzl {

// Presets of a power-amp library, each with an optional picture (columns 4 and 5). The
// library's presets are not checked: every row reports state 0.
class PaddPresetListSqlModel final : public PresetListSqlModel
{
    Q_OBJECT
public:
    PaddPresetListSqlModel(const QString &table,
                           const Lzk::DeviceConfigRepo *repo,
                           std::shared_ptr<Lzk::PresetContext> context,
                           QObject *parent,
                           const QSqlDatabase &db);

    bool checkPresetForRow(const Lzk::DPreset *preset, int row) override;
    int presetStateInternal(int row) const override;

    // After addNewRow; empty picture bytes and format store a row without picture.
    bool savePresetToNewRow(const QString &name,
                            const Lzk::DPreset *preset,
                            const QByteArray &picture,
                            const QString &pictureFormat);
    // Null when the row has no picture or it does not decode.
    QPixmap getPixmap(int row) const;
};

} // namespace Lzl
