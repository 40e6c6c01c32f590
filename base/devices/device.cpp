#include "device.h"

#include "simplecommandrequest.h"
#include "submitdevicedatarequest.h"

#include <base/protocol/commands/abstractdevicecommandfactory.h>
#include <base/protocol/devicecommunicator.h>

namespace Lzk {

Device::Device(QObject *parent)
    : QObject(parent)
{}

QString Device::name() const
{
    return deviceData().name();
}

int Device::nMembers() const
{
    return 1;
}

quint32 Device::uniqueId() const
{
    return 0xFFFFFFFF;
}

void Device::processAncillaryNotification(const BasicHeader &) {}

QString Device::technicalName() const
{
    const DeviceData data = deviceData();
    return QStringLiteral("\"%1\" (uid=0x%2, dti=0x%3, fw=%4)")
        .arg(name(),
             QString::number(uniqueId(), 16),
             QString::number(int(data.typeId()), 16),
             data.firmwareVersion().toString());
}

FirmwareVersionNumber Device::firmwareVersion() const
{
    return deviceData().firmwareVersion();
}

DeviceTypeId Device::typeId() const
{
    return deviceData().typeId();
}

bool Device::isOnline() const
{
    const QBitArray status = onlineStatus();
    return status.count(true) == status.size();
}

SimpleCommandRequest *Device::sendRecallRequest(const PresetInfoList::Index &index,
                                                PresetRecallFlags flags)
{
    auto *request
        = new SimpleCommandRequest(this, [index, flags](const AbstractDeviceCommandFactory *f) {
              return QList<DeviceCommand>{f->recallPresetCmd(index, flags)};
          });
    request->setCmdTimeout(recallTimeoutMs);
    request->send();
    return request;
}

SubmitDeviceDataRequest *Device::submitDeviceData(const DeviceData &data, quint8 componentId)
{
    return submitDeviceDataInternal(data, {}, false, componentId);
}

SubmitDeviceDataRequest *Device::submitDeviceDataExtension(const QByteArray &extension,
                                                           quint8 componentId)
{
    return submitDeviceDataInternal(deviceData(), extension, true, componentId);
}

SubmitDeviceDataRequest *Device::submitName(const QString &name)
{
    DeviceData data = deviceData();
    data.setName(name);
    return submitDeviceDataInternal(data, {}, false, allComponents);
}

SimpleCommandRequest *Device::eraseFlashMemory(EraseFlashFlags flags)
{
    auto *request = new SimpleCommandRequest(
        this, [flags](const AbstractDeviceCommandFactory *f) { return f->eraseFlashCmds(flags); });
    request->setCmdTimeout(eraseFlashTimeoutMs);
    // TODO: the preset list syncer's reactions to erasing the live preset or the whole flash
    // join here together with the syncer.
    if (flags.testFlag(EraseFlashFlag::CustomControllers)) {
        connect(request, &AbstractRequest::finished, this, &Device::cusConListChangePossible);
        connect(request, &AbstractRequest::failed, this, &Device::cusConListChangePossible);
    }
    request->send();
    return request;
}

void Device::lockConnection()
{
    if (DeviceCommunicator *comm = communicator())
        comm->lockIp(connectionInfo().ip);
}

void Device::unlockConnection()
{
    if (DeviceCommunicator *comm = communicator())
        comm->unlockIp(connectionInfo().ip);
}

} // namespace Lzk
