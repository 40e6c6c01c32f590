#include "globalpresetcontext.h"

#include <base/config/modelconfigrepo.h>
#include <base/hardware/amplifiercharacteristic.h>

#include <optional>
#include <utility>

namespace Lzl {

namespace {

int indexOfFirst(const Lzk::TIAddr &address, QStringView tag)
{
    for (qsizetype i = 0; i < address.size(); ++i) {
        if (address.tag(i) == tag)
            return address.index(i);
    }
    return -1;
}

} // namespace

GlobalPresetContext::GlobalPresetContext(const Lzk::ModelConfigRepo *modelConfig)
    : m_modelConfig(modelConfig)
{}

Lzk::TIAddr GlobalPresetContext::deviceTypeIdAddr()
{
    return Lzk::TIAddr{"context", "device-type-id"};
}

Lzk::TIAddr GlobalPresetContext::adcInDbuAddr()
{
    return Lzk::TIAddr{"context", "adc-in-dbu"};
}

void GlobalPresetContext::setDeviceSpecMini(Lzk::DeviceSpecMini spec)
{
    std::swap(m_spec, spec);
    if (m_spec.deviceTypeId != spec.deviceTypeId)
        emit valueChanged(deviceTypeIdAddr());
    if (!(m_spec == spec))
        emit valueChanged(adcInDbuAddr());
}

QVariant GlobalPresetContext::readValue(const Lzk::TIAddr &address) const
{
    const Lzk::AmplifierCharacteristic amp(m_spec.deviceTypeId, Lzk::ExtendedBridgingMode{});
    if (address == deviceTypeIdAddr())
        return Lzk::toInt(m_spec.deviceTypeId);
    if (address == adcInDbuAddr()) {
        const std::optional<double> adc
            = m_modelConfig ? m_modelConfig->adcIn_dBu(m_spec) : std::nullopt;
        return adc.value_or(amp.adcInDefault_dBu());
    }
    if (address.isEmpty())
        return {};
    const bool extGain = address.lastTag() == u"extgain";
    if (!extGain && address.lastTag() != u"dac-out-dbu")
        return {};
    std::optional<Lzk::ModelConfigRepo::AmpChannel> channel;
    if (m_modelConfig)
        channel = m_modelConfig->ampChannel(
            m_spec, indexOfFirst(address, u"amp-ref"), indexOfFirst(address, u"amp-channel"));
    if (extGain)
        return channel ? channel->extGainDb : amp.voltageGain_dB(0);
    return channel ? channel->dacOutDbu : amp.dacOut_dBu(0);
}

bool GlobalPresetContext::hasAddress(const Lzk::TIAddr &address) const
{
    return address == deviceTypeIdAddr() || address == adcInDbuAddr();
}

} // namespace Lzl
