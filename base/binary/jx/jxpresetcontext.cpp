#include "jxpresetcontext.h"

#include <base/presettree/tiaddr.h>

#include <QVariant>

namespace JxBin {

namespace {

enum class Key { None, AmplifierCharacteristic, DeviceTypeId, OutDivision, AdcInDbu };

Key keyOf(const Lzk::TIAddr &address)
{
    if (address.size() != 2 || address.level(0).tag != u"context" || address.level(0).index != 0
        || address.level(1).index != 0)
        return Key::None;
    const QString &tag = address.level(1).tag;
    if (tag == u"amplifier-characteristic")
        return Key::AmplifierCharacteristic;
    if (tag == u"device-type-id")
        return Key::DeviceTypeId;
    if (tag == u"out-division")
        return Key::OutDivision;
    if (tag == u"adc-in-dbu")
        return Key::AdcInDbu;
    return Key::None;
}

} // namespace

PresetContext::PresetContext(Lzk::DeviceTypeId deviceTypeId)
    : amplifierCharacteristic(deviceTypeId, Lzk::ExtendedBridgingMode{})
{}

QVariant PresetContext::readValue(const Lzk::TIAddr &address) const
{
    switch (keyOf(address)) {
    case Key::AmplifierCharacteristic:
        return QVariant::fromValue(&amplifierCharacteristic);
    case Key::DeviceTypeId:
        return Lzk::toInt(amplifierCharacteristic.moduleType());
    case Key::OutDivision:
        return QVariant::fromValue(outDivision);
    case Key::AdcInDbu:
        return adcInDbu.value_or(amplifierCharacteristic.adcInDefault_dBu());
    case Key::None:
        break;
    }
    return {};
}

bool PresetContext::hasAddress(const Lzk::TIAddr &address) const
{
    return keyOf(address) != Key::None;
}

} // namespace JxBin
