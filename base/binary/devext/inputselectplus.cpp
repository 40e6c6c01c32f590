#include "inputselectplus.h"

#include <base/binary/descriptionraw.h>
#include <base/core/recordcodec.h>
#include <base/device/devicedataextension.h>

#include <algorithm>

namespace Lzk {

namespace {

const QString ThresholdTag = QStringLiteral("fallback-threshold");

// The gain of a level is stored in the units of the input kind's gain item.
QString gainTagFor(int inputtype)
{
    switch (Inputtype(inputtype)) {
    case Inputtype::Aes1:
    case Inputtype::Aes2:
    case Inputtype::AesSum:
    case Inputtype::Aes3:
    case Inputtype::Aes4:
    case Inputtype::AesSum34:
        return QStringLiteral("aes-gain");
    case Inputtype::Dante1:
    case Inputtype::Dante2:
    case Inputtype::Dante3:
    case Inputtype::Dante4:
    case Inputtype::DanteSum12:
    case Inputtype::DanteSum34:
        return QStringLiteral("ultimo-gain");
    default:
        return QStringLiteral("analog-gain");
    }
}

} // namespace

InputSelectPlus::InputSelectPlus(const tDeviceDataInputSelectPlusExtension &record)
{
    for (const tInputSelectPlusLevel &level : record.levels) {
        if (level.flags & tInputSelectPlusLevel::PresentFlag)
            m_levels.append(level);
    }
}

InputSelectPlus InputSelectPlus::fromDeviceDataExtension(const DeviceDataExtension &extension)
{
    const std::optional<QByteArray> bytes
        = extension.readRecord(0, ExtensionRecordType::InputSelectPlus);
    if (!bytes)
        return {};
    return InputSelectPlus(*readRecord<tDeviceDataInputSelectPlusExtension>(*bytes));
}

double InputSelectPlus::gain(const PresetDescription &description, int level) const
{
    const tInputSelectPlusLevel &l = m_levels.at(level);
    return Bin::valueFromDescription(description, gainTagFor(l.inputtype), l.gain);
}

double InputSelectPlus::threshold(const PresetDescription &description, int level) const
{
    return Bin::valueFromDescription(description, ThresholdTag, m_levels.at(level).threshold);
}

Inputtype InputSelectPlus::inputtype(int level) const
{
    return Inputtype(m_levels.at(level).inputtype);
}

InputSelectPlus::AesSpdifSwitch InputSelectPlus::aesSpdifSwitch(int level) const
{
    return (m_levels.at(level).flags & tInputSelectPlusLevel::SpdifFlag) ? AesSpdifSwitch::Spdif
                                                                         : AesSpdifSwitch::Aes;
}

QList<Inputtype> InputSelectPlus::inputtypes() const
{
    QList<Inputtype> types;
    types.reserve(m_levels.size());
    for (const tInputSelectPlusLevel &level : m_levels)
        types.append(Inputtype(level.inputtype));
    return types;
}

void InputSelectPlus::addPrioLevel(Inputtype inputtype,
                                   double gain,
                                   double threshold,
                                   const PresetDescription &description,
                                   AesSpdifSwitch aesSpdifSwitch)
{
    tInputSelectPlusLevel level;
    level.gain = quint16(
        Bin::rawFromDescription(description, gainTagFor(int(inputtype)), QVariant(gain), 16));
    level.threshold
        = quint16(Bin::rawFromDescription(description, ThresholdTag, QVariant(threshold), 16));
    level.flags = tInputSelectPlusLevel::PresentFlag;
    if (aesSpdifSwitch == AesSpdifSwitch::Spdif)
        level.flags |= tInputSelectPlusLevel::SpdifFlag;
    level.inputtype = quint8(inputtype);
    m_levels.append(level);
}

QByteArray InputSelectPlus::buildDeviceDataExt() const
{
    tDeviceDataInputSelectPlusExtension record;
    const qsizetype n = std::min<qsizetype>(m_levels.size(), record.levels.size());
    std::copy_n(m_levels.cbegin(), n, record.levels.begin());
    return recordBytes(record);
}

} // namespace Lzk
