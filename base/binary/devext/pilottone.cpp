#include "pilottone.h"

#include <base/binary/descriptionraw.h>
#include <base/core/logging.h>
#include <base/core/recordcodec.h>
#include <base/device/devicedataextension.h>

#include <cmath>

namespace Lzk {

namespace {

const QString FrequencyTag = QStringLiteral("frequency");

quint8 thresholdByte(double thresholdDbfs)
{
    const double negated = std::trunc(-thresholdDbfs);
    if (negated >= 0 && negated <= 255)
        return quint8(negated);
    const quint8 clamped = negated > 255 ? 255 : 0;
    qCWarning(lcBinary).noquote() << QStringLiteral(
                                         "Pilot-tone threshold %1 dBFS clamped to %2 dBFS")
                                         .arg(thresholdDbfs)
                                         .arg(-int(clamped));
    return clamped;
}

} // namespace

PilotTone::PilotTone(const tDeviceDataPilotToneExtension &record)
    : m_record(record)
{}

PilotTone PilotTone::fromDeviceDataExtension(const DeviceDataExtension &extension)
{
    const std::optional<QByteArray> bytes = extension.readRecord(0, ExtensionRecordType::PilotTone);
    if (!bytes)
        return {};
    return PilotTone(*readRecord<tDeviceDataPilotToneExtension>(*bytes));
}

const tPilotToneEntry &PilotTone::entry(Inputtype input) const
{
    return m_record.entries.at(size_t(input));
}

bool PilotTone::isActive(Inputtype input) const
{
    return entry(input).flags & tPilotToneEntry::ActiveFlag;
}

double PilotTone::freq(const PresetDescription &description, Inputtype input) const
{
    return Bin::valueFromDescription(description, FrequencyTag, entry(input).frequency);
}

double PilotTone::threshold(Inputtype input) const
{
    return -double(entry(input).threshold);
}

void PilotTone::set(const PresetDescription &description,
                    Inputtype input,
                    bool active,
                    double frequencyHz,
                    double thresholdDbfs)
{
    tPilotToneEntry &e = m_record.entries.at(size_t(input));
    e.flags = quint8((e.flags & ~tPilotToneEntry::ActiveFlag) | (active ? 1 : 0));
    e.frequency
        = quint16(Bin::rawFromDescription(description, FrequencyTag, QVariant(frequencyHz), 16));
    e.threshold = thresholdByte(thresholdDbfs);
}

QByteArray PilotTone::buildDeviceDataExt() const
{
    tDeviceDataPilotToneExtension record = m_record;
    record.itemType = tDeviceDataPilotToneExtension::ItemType;
    record.itemSize = quint8(tDeviceDataPilotToneExtension::byteSize);
    return recordBytes(record);
}

} // namespace Lzk
