#include "deviceresourcestate.h"

#include <base/core/recordcodec.h>
#include <base/device/devicedataextension.h>
#include <base/devices/device.h>
#include <base/presettree/tiaddr.h>
#include <domain/core/logging.h>

namespace Lzl {

DeviceResourceState::DeviceResourceState(Lzk::Device *device, QObject *parent)
    : QObject(parent)
    , m_device(device)
{
    if (device)
        connect(device, &Lzk::Device::deviceDataChanged, this, &DeviceResourceState::updateFromDde);
    updateFromDde();
}

void DeviceResourceState::updateFromDde()
{
    if (!m_device) {
        qCWarning(lcDomainResources) << "Resource state without a device";
        return;
    }
    const std::optional<QByteArray> bytes
        = m_device->deviceDataExtension().readRecord(0, Lzk::ExtensionRecordType::ResourceState);
    if (!bytes) {
        qCWarning(lcDomainResources).noquote()
            << "Device" << m_device->technicalName() << "has no resource dde";
        return;
    }
    qCDebug(lcDomainResources).noquote()
        << "Update ResourceState for" << m_device->technicalName() << "from dde";

    // readRecord zero-pads a short record to the full length, so this cannot fail.
    const auto record = Lzk::readRecord<tDeviceDataResourceState>(*bytes);
    if (!record)
        return;
    const ChannelSets inputs{record->inputControllable,
                             record->inputDelayOverflow,
                             record->inputGainOverflow,
                             record->inputBiquadConflict};
    const ChannelSets outputs{record->outputControllable,
                              record->outputDelayOverflow,
                              record->outputGainOverflow,
                              record->outputBiquadConflict};
    if (inputs == m_inputs && outputs == m_outputs)
        return;
    m_inputs = inputs;
    m_outputs = outputs;
    emit changed();
}

bool DeviceResourceState::isControllable(const Lzk::TIAddr &address) const
{
    return bitFor(address, &ChannelSets::controllable, "isControllable");
}

bool DeviceResourceState::hasDelayOverflow(const Lzk::TIAddr &address) const
{
    return bitFor(address, &ChannelSets::delayOverflow, "hasDelayOverflow");
}

bool DeviceResourceState::hasGainOverflow(const Lzk::TIAddr &address) const
{
    return bitFor(address, &ChannelSets::gainOverflow, "hasGainOverflow");
}

bool DeviceResourceState::hasBiquadConflict(const Lzk::TIAddr &address) const
{
    return bitFor(address, &ChannelSets::biquadConflict, "hasBiquadConflict");
}

bool DeviceResourceState::bitFor(const Lzk::TIAddr &address,
                                 quint64 ChannelSets::*set,
                                 const char *query) const
{
    // A shift by 64 or more, or by a negative count, is undefined; refuse such channels.
    if (address.isEmpty()) {
        qCWarning(lcDomainResources) << query << "called with an empty address";
        return false;
    }
    const int channel = address.lastIndex();
    if (channel < 0 || channel >= nChannels) {
        qCWarning(lcDomainResources) << query << "called for channel" << channel << "of"
                                     << address.toString() << "outside 0 to 63";
        return false;
    }
    const ChannelSets &sets = address.lastTag() == u"input" ? m_inputs : m_outputs;
    return (sets.*set >> channel) & 1u;
}

} // namespace Lzl
