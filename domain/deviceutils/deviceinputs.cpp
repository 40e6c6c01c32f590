#include "deviceinputs.h"

#include <base/device/devicedata.h>
#include <base/device/devicedataextension.h>
#include <base/devices/device.h>
#include <base/presettree/presetdescription.h>
#include <base/presettree/treeitemdescription.h>
#include <domain/core/logging.h>

namespace Lzl {

namespace {

using It = Lzk::Inputtype;

bool hasBit(const Lzk::DeviceData &device, int bit)
{
    return (device.hardwareFeatures() >> bit) & 1U;
}

// The input list of beam-steering speaker devices.
QList<It> speakerDeviceInputs(const Lzk::DeviceData &device)
{
    QList<It> list;
    if (hasBit(device, 0))
        list << It::Analog1;
    if (hasBit(device, 6))
        list << It::Analog2 << It::AnalogSum;
    if (hasBit(device, 1))
        list << It::Aes1 << It::Aes2 << It::AesSum;
    if (hasBit(device, 2))
        list << It::Dante1 << It::Dante2 << It::DanteSum12;
    if (hasBit(device, 7))
        list << It::Toslink1 << It::Toslink2 << It::ToslinkSum12;
    if (hasBit(device, 8))
        list << It::Hdmi1 << It::Hdmi2 << It::HdmiSum12;
    return list;
}

// Bits 3 and 4 take inputs away; 0 to 2 add Dante channels.
QList<It> amp2Inputs(const Lzk::DeviceData &device)
{
    QList<It> list{It::Off};
    if (!hasBit(device, 4))
        list << It::Analog1 << It::Analog2 << It::AnalogSum << It::Analog3 << It::Analog4
             << It::AnalogSum34;
    if (!hasBit(device, 3))
        list << It::Aes1 << It::Aes2 << It::AesSum << It::Aes3 << It::Aes4 << It::AesSum34;
    if (hasBit(device, 0))
        list << It::Dante1 << It::Dante2 << It::DanteSum12 << It::Dante3 << It::Dante4
             << It::DanteSum34;
    if (hasBit(device, 1))
        list << It::Dante5 << It::Dante6 << It::DanteSum56 << It::Dante7 << It::Dante8
             << It::DanteSum78;
    if (hasBit(device, 2))
        list << It::DanteSum1234 << It::DanteSum5678;
    return list;
}

// Devices whose input the user chooses: the placeholders, then the hardware behind them.
QList<It> userChoiceInputs(const Lzk::DeviceData &device)
{
    QList<It> list{It::User1, It::User2, It::UserSum};
    if (hasBit(device, 3)) {
        if (hasBit(device, 0))
            list << It::Analog1 << It::Analog2 << It::AnalogSum;
        else
            list << It::AnalogDrc;
    }
    if (hasBit(device, 1))
        list << It::Aes1 << It::Aes2 << It::AesSum;
    if (hasBit(device, 2))
        list << It::Dante1 << It::Dante2 << It::DanteSum12 << It::Dante3 << It::Dante4
             << It::DanteSum34;
    return list;
}

} // namespace

Lzk::UserInputType activeInputId(const Lzk::DeviceDataExtension &extension)
{
    const std::optional<QByteArray> record
        = extension.readRecord(0, Lzk::ExtensionRecordType::InputSelect);
    if (!record || record->size() < 3)
        return Lzk::UserInputType::Off;
    return Lzk::UserInputType(quint8(record->at(2)));
}

Lzk::UserInputType activeInputIdForDevice(const Lzk::Device *device)
{
    return device ? activeInputId(device->deviceDataExtension()) : Lzk::UserInputType::Off;
}

GainAndMute gainAndMuteForDevice(const Lzk::Device *device,
                                 const Lzk::PresetDescription *description)
{
    if (!device)
        return {};
    const std::optional<QByteArray> record
        = device->deviceDataExtension().readRecord(0, Lzk::ExtensionRecordType::MasterGain);
    if (!record || record->size() < 5) {
        qCWarning(lcDomainDeviceUtils) << "Received no Master Gain Extension from device"
                                       << device->name() << "Assuming defaults.";
        return {};
    }
    const auto byte = [&](int n) { return quint8(record->at(n)); };
    GainAndMute result;
    result.mute = (byte(4) & 0x01) != 0;
    const Lzk::TreeItemDescription *gain
        = description ? description->itemDescriptionByXmlTag(QStringLiteral("gain")) : nullptr;
    if (!gain) {
        // Without the item type the binary gain means nothing; 0 dB is the safe reading.
        qCWarning(lcDomainDeviceUtils)
            << "No gain item type to decode the master gain of" << device->name();
        return result;
    }
    const int binary = byte(2) | (byte(3) << 8);
    result.gainDb = gain->variantFromBinaryValue(binary).toDouble();
    return result;
}

QList<Lzk::Inputtype> supportedInputTypes(const Lzk::DeviceData &device)
{
    switch (Lzk::toInt(device.typeId())) {
    case 64:
        return {It::Analog1,
                It::Analog2,
                It::AnalogSum,
                It::Dante1,
                It::Dante2,
                It::DanteSum12,
                It::Dante3,
                It::Dante4,
                It::DanteSum34,
                It::Off};
    case 72:
    case 134:
        return {It::User1};
    case 176:
    case 177:
        return amp2Inputs(device);
    case 273:
        return speakerDeviceInputs(device);
    default:
        return userChoiceInputs(device);
    }
}

} // namespace Lzl
