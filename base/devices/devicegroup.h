#pragma once

#include "device.h"

#include <QList>

namespace Lzk {

class BasicRequest;
class DirectlyConnectedDevice;

// Several directly connected devices seen as one: requests go to every member through the
// members' command factories; what cannot be merged comes from the first member.
class DeviceGroup final : public Device
{
    Q_OBJECT
public:
    // At least one member; members are not owned.
    explicit DeviceGroup(const QList<DirectlyConnectedDevice *> &members,
                         QObject *parent = nullptr);

    ConnectionInfo connectionInfo() const override { return {}; }
    // The first record of each member, in member order.
    DeviceData deviceData() const override;
    DeviceDataExtension deviceDataExtension() const override;
    QString name() const override;
    QBitArray onlineStatus() const override;
    int nComponents() const override;
    int nMembers() const override { return int(m_members.size()); }
    QList<const AbstractDeviceCommandFactory *> cmdFactories() const override;
    ActivePresetIdRequest *sendActivePresetIdRequest() override;
    SubmitPresetRequest *submitRawPresetToPresetIdx(const QList<QByteArray> &binaries,
                                                    const PresetInfoList::Index &index,
                                                    bool external) override;
    // Component none or 254 reads the first member, n reads member n; null for no such member.
    RetrievePresetRequest *sendRetrievePresetRequest(const PresetInfoList::Index &index,
                                                     std::optional<quint8> component
                                                     = std::nullopt) override;
    SubmitDeviceDataRequest *submitDeviceDataInternal(const DeviceData &data,
                                                      const QByteArray &extension,
                                                      bool extensionOnly,
                                                      quint8 componentId) override;
    DeviceCommunicator *communicator() override;
    // The member's own first record with the generic flags and startup preset of `record`.
    tDeviceData patchDeviceDataForMember(const tDeviceData &record, int member) const override;

    // Every member reloads at once; the result stands for their reads and is already sent.
    BasicRequest *reloadDeviceData();
    const QList<DirectlyConnectedDevice *> &members() const { return m_members; }

private:
    DirectlyConnectedDevice *first() const { return m_members.first(); }

    QList<DirectlyConnectedDevice *> m_members;
};

} // namespace Lzk
