#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QSqlQueryModel>
#include <QString>

namespace Lzl {

// The presets of a device-definition file in their binary device form, in table order.
class BinaryPresetListSqlModel final : public QSqlQueryModel
{
    Q_OBJECT
public:
    explicit BinaryPresetListSqlModel(const QSqlDatabase &db, QObject *parent = nullptr);

    QByteArray binaryPreset(int row) const;
    QString presetName(int row) const;
};

} // namespace Lzl
