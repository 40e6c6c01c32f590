#include "device.h"

#include "activepresetidrequest.h"
#include "presetlistsyncer.h"
#include "retrievepresetrequest.h"
#include "simplecommandrequest.h"
#include "submitdevicedatarequest.h"
#include "submitpresetrequest.h"

#include <base/binary/binaryconverter.h>
#include <base/binary/binaryerrors.h>
#include <base/core/logging.h>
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

ActivePresetIdRequest *Device::sendActivePresetIdRequest()
{
    auto *request = new ActivePresetIdRequest(this);
    request->send();
    return request;
}

SubmitPresetRequest *Device::submitRawPresetToPresetIdx(const QList<QByteArray> &binaries,
                                                        const PresetInfoList::Index &index,
                                                        bool external)
{
    auto *request = new SubmitPresetRequest(this, binaries, index);
    request->setPresetExternal(external);
    request->send();
    return request;
}

RetrievePresetRequest *Device::sendRetrievePresetRequest(const PresetInfoList::Index &index,
                                                         std::optional<quint8> component)
{
    auto *request = new RetrievePresetRequest(this, index, component, false);
    request->send();
    return request;
}

SubmitPresetRequest *
Device::submitPresetToPresetIdx(const DPreset &preset, const PresetInfoList::Index &index, bool external)
{
    const DeviceData data = deviceData();
    QList<QByteArray> images;
    if (!m_binaryConverter || !m_presetPreprocessor)
        throw Exception(QStringLiteral("Device has no binary converter or preset preprocessor"));
    try {
        images = m_binaryConverter->preprocAndConvertPresetToBinary(preset, *m_presetPreprocessor,
                                                                     data);
    } catch (const PresetIncompatible &e) {
        qCWarning(lcDevice).noquote() << technicalName() + QStringLiteral(":") << e.what();
    }
    return submitRawPresetToPresetIdx(images, index, external);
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
    if (flags.testFlag(EraseFlashFlag::CustomControllers)) {
        connect(request, &AbstractRequest::finished, this, &Device::cusConListChangePossible);
        connect(request, &AbstractRequest::failed, this, &Device::cusConListChangePossible);
    } else if (PresetListSyncer *syncer = m_presetListSyncer.data()) {
        if (flags.testFlag(EraseFlashFlag::LivePreset)) {
            const auto reset = [syncer] { syncer->notifyActivePresetReset(); };
            connect(request, &AbstractRequest::finished, syncer, reset);
            connect(request, &AbstractRequest::failed, syncer, reset);
        } else {
            connect(request, &AbstractRequest::finished, syncer, [syncer] {
                syncer->notifyFlashReset();
            });
        }
    }
    request->send();
    return request;
}

PresetListSyncer *Device::presetListSyncer() const
{
    return m_presetListSyncer.data();
}

void Device::setPresetListSyncer(PresetListSyncer *syncer)
{
    m_presetListSyncer = syncer;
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
