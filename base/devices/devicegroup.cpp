#include "devicegroup.h"

#include "directlyconnecteddevice.h"
#include "groupmetarequest.h"
#include "retrievedevicedatarequest.h"
#include "retrievepresetrequest.h"
#include "submitdevicedatarequest.h"

#include <base/core/logging.h>

namespace Lzk {

namespace {

constexpr quint8 ownComponent = 254;

} // namespace

DeviceGroup::DeviceGroup(const QList<DirectlyConnectedDevice *> &members, QObject *parent)
    : Device(parent)
    , m_members(members)
{
    Q_ASSERT(!m_members.isEmpty());
    setPresetPreprocessor(first()->presetPreprocessor());
    setBinaryConverter(first()->binaryConverter());
    connect(first(), &Device::deviceDataChanged, this, [this] { emit deviceDataChanged(this); });
    for (DirectlyConnectedDevice *member : members) {
        member->setGroup(this);
        connect(
            member, &Device::onlineStateChanged, this, [this] { emit onlineStateChanged(this); });
    }
}

DeviceData DeviceGroup::deviceData() const
{
    QList<tDeviceData> records;
    for (const DirectlyConnectedDevice *member : m_members) {
        const DeviceData data = member->deviceData();
        if (!data.data().isEmpty())
            records.append(data.data().first());
    }
    return DeviceData(records);
}

DeviceDataExtension DeviceGroup::deviceDataExtension() const
{
    return first()->deviceDataExtension();
}

QString DeviceGroup::name() const
{
    return QStringLiteral("Group of %1 devices").arg(m_members.size());
}

QBitArray DeviceGroup::onlineStatus() const
{
    QBitArray status(int(m_members.size()));
    for (int i = 0; i < m_members.size(); ++i)
        status.setBit(i, m_members.at(i)->isOnline());
    return status;
}

int DeviceGroup::nComponents() const
{
    return first()->nComponents();
}

QList<const AbstractDeviceCommandFactory *> DeviceGroup::cmdFactories() const
{
    QList<const AbstractDeviceCommandFactory *> factories;
    for (const DirectlyConnectedDevice *member : m_members)
        factories.append(member->cmdFactories());
    return factories;
}

ActivePresetIdRequest *DeviceGroup::sendActivePresetIdRequest()
{
    return first()->sendActivePresetIdRequest();
}

SubmitPresetRequest *DeviceGroup::submitRawPresetToPresetIdx(const QList<QByteArray> &binaries,
                                                             const PresetInfoList::Index &index,
                                                             bool external)
{
    // On the group itself, so that every member receives every part.
    return DirectlyConnectedDevice::sendPresetSubmission(this, binaries, index, external);
}

RetrievePresetRequest *DeviceGroup::sendRetrievePresetRequest(const PresetInfoList::Index &index,
                                                              std::optional<quint8> component)
{
    const int member = !component || *component == ownComponent ? 0 : int(*component);
    if (member >= m_members.size()) {
        qCWarning(lcDevice).noquote() << name() << "has no member" << member << "to read from";
        return nullptr;
    }
    return m_members.at(member)->sendRetrievePresetRequest(index, ownComponent);
}

SubmitDeviceDataRequest *DeviceGroup::submitDeviceDataInternal(const DeviceData &data,
                                                               const QByteArray &extension,
                                                               bool extensionOnly,
                                                               quint8 componentId)
{
    auto *request
        = SubmitDeviceDataRequest::create(this, data, extension, extensionOnly, componentId);
    // Also after a failure: some members may have taken the data.
    connect(request, &AbstractRequest::finished, this, &DeviceGroup::reloadDeviceData);
    connect(request, &AbstractRequest::failed, this, &DeviceGroup::reloadDeviceData);
    request->send();
    return request;
}

DeviceCommunicator *DeviceGroup::communicator()
{
    return first()->communicator();
}

tDeviceData DeviceGroup::patchDeviceDataForMember(const tDeviceData &record, int member) const
{
    if (member < 0 || member >= m_members.size()) {
        qCWarning(lcDevice).noquote() << name() << "has no member" << member;
        return record;
    }
    const DeviceData own = m_members.at(member)->deviceData();
    if (own.data().isEmpty())
        return record;
    tDeviceData patched = own.data().first();
    patched.genericFlags = record.genericFlags;
    patched.startupPreset = record.startupPreset;
    return patched;
}

BasicRequest *DeviceGroup::reloadDeviceData()
{
    QList<BasicRequest *> reads;
    for (DirectlyConnectedDevice *member : std::as_const(m_members))
        reads.append(member->reloadDeviceData());
    return new GroupMetaRequest(reads);
}

} // namespace Lzk
