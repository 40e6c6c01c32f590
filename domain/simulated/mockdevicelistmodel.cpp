#include "mockdevicelistmodel.h"

#include <base/devices/mockdevice.h>

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSimDeviceList, "zk.domain.simulated.list", QtWarningMsg)

namespace Lzl {

MockDeviceListModel::MockDeviceListModel(QObject *parent)
    : QAbstractListModel(parent)
{}

MockDeviceListModel::~MockDeviceListModel()
{
    // Newest first, so a device never outlives one made before it.
    while (!m_devices.empty())
        m_devices.pop_back();
}

void MockDeviceListModel::addDevice(std::unique_ptr<Lzk::MockDevice> device)
{
    if (!device) {
        qCWarning(lcSimDeviceList) << "Ignoring a null simulated device";
        return;
    }
    const int row = int(m_devices.size());
    beginInsertRows(QModelIndex(), row, row);
    m_devices.push_back(std::move(device));
    endInsertRows();
}

Lzk::MockDevice *MockDeviceListModel::deviceForRow(int row) const
{
    if (row < 0 || row >= int(m_devices.size())) {
        qCWarning(lcSimDeviceList)
            << "No simulated device in row" << row << "of" << m_devices.size();
        return nullptr;
    }
    return m_devices[size_t(row)].get();
}

QStringList MockDeviceListModel::names() const
{
    QStringList result;
    result.reserve(qsizetype(m_devices.size()));
    for (const auto &device : m_devices)
        result.append(device->name());
    return result;
}

int MockDeviceListModel::rowCount(const QModelIndex &parent) const
{
    // A list has no children below its rows.
    if (parent.isValid())
        return 0;
    return int(m_devices.size());
}

QVariant MockDeviceListModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    const int row = index.row();
    if (index.model() != this || index.column() != 0 || row < 0 || row >= int(m_devices.size())) {
        qCWarning(lcSimDeviceList) << "No simulated device for index" << index;
        return {};
    }
    return m_devices[size_t(row)]->name();
}

} // namespace Lzl
