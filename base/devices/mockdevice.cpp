#include "mockdevice.h"

#include "mockcommunicator.h"
#include "presetlistsyncer.h"
#include "submitdevicedatarequest.h"

#include <base/binary/binaryconverter.h>
#include <base/config/deviceconfigrepo.h>
#include <base/protocol/commands/v2devicecommandfactory.h>

namespace Lzk {

MockDevice::MockDevice(const DeviceConfigRepo *repo, const DeviceData &data, QObject *parent)
    : Device(parent)
    , m_communicator(new MockCommunicator(this))
    , m_factory(std::make_unique<V2DeviceCommandFactory>(ConnectionInfo(), 1, 1))
{
    if (repo) {
        setPresetPreprocessor(repo->presetPreprocessor(data.typeId()));
        setBinaryConverter(new BinaryConverter(repo, this));
    }
}

MockDevice::~MockDevice() = default;

QList<const AbstractDeviceCommandFactory *> MockDevice::cmdFactories() const
{
    return {m_factory.get()};
}

SubmitDeviceDataRequest *MockDevice::submitDeviceDataInternal(const DeviceData &data,
                                                              const QByteArray &extension,
                                                              bool extensionOnly,
                                                              quint8 componentId)
{
    auto *request
        = SubmitDeviceDataRequest::create(this, data, extension, extensionOnly, componentId);
    request->send();
    return request;
}

DeviceCommunicator *MockDevice::communicator()
{
    return m_communicator;
}

void MockDevice::setOnline(bool online)
{
    if (online == m_online)
        return;
    m_online = online;
    emit onlineStateChanged(this);
    if (online)
        emit receivedDeviceData(this);
}

void MockDevice::setAnswerDelay(int delayMs)
{
    m_communicator->setAnswerDelay(delayMs);
}

void MockDevice::setActivePreset(const PresetInfoList::Index &index,
                                 const PresetInfoList::Index &baseIndex,
                                 bool dirty)
{
    if (PresetListSyncer *syncer = presetListSyncer())
        syncer->setActivePreset(index, baseIndex, dirty);
}

} // namespace Lzk
