#pragma once

#include <QAbstractListModel>
#include <QStringList>

#include <memory>
#include <vector>

namespace Lzk {
class MockDevice;
} // namespace Lzk

namespace Lzl {

// Owns the simulated devices the user made by hand, one row each in creation order. The
// device manager only refers to them; they go with this model.
class MockDeviceListModel final : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit MockDeviceListModel(QObject *parent = nullptr);
    ~MockDeviceListModel() override;

    void addDevice(std::unique_ptr<Lzk::MockDevice> device);
    // Null, with a warning, for a row outside the list.
    Lzk::MockDevice *deviceForRow(int row) const;
    QStringList names() const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    std::vector<std::unique_ptr<Lzk::MockDevice>> m_devices;
};

} // namespace Lzl
