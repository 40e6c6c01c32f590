#include "presetmaprecords.h"

#include <base/core/recordcodec.h>

namespace Lzk {

static_assert(describedSize<tPresetMappingEncoderAssignment>()
              == tPresetMappingEncoderAssignment::byteSize);
static_assert(describedSize<tFallbackMappingAssignment>() == tFallbackMappingAssignment::byteSize);

DevicePresetMapEntry::DevicePresetMapEntry(const tPresetMappingEncoderAssignment &record,
                                           quint8 deviceSpecId,
                                           QPair<quint8, quint8> encoderIdx)
    : presetIdx{record.idx, false, record.bank}
    , encoderIdx(encoderIdx)
    , xmlChecksum(record.xmlChecksum)
    , deviceSpecId(deviceSpecId)
{}

QList<DevicePresetMapEntry>
DevicePresetMapEntry::fromAssignments(const QList<tPresetMappingEncoderAssignment> &records)
{
    constexpr int perSpec = positionsPerGroup * positionsPerGroup;
    QList<DevicePresetMapEntry> entries;
    entries.reserve(records.size());
    for (int n = 0; n < records.size(); ++n) {
        const QPair<quint8, quint8> encoder{quint8((n / positionsPerGroup) % positionsPerGroup),
                                            quint8(n % positionsPerGroup)};
        entries.append(DevicePresetMapEntry(records.at(n), quint8(1 + n / perSpec), encoder));
    }
    return entries;
}

QList<DevicePresetMapEntry>
DevicePresetMapEntry::fromPlainAssignments(const QList<tPresetMappingEncoderAssignment> &records)
{
    QList<DevicePresetMapEntry> entries;
    entries.reserve(records.size());
    for (const tPresetMappingEncoderAssignment &record : records)
        entries.append(DevicePresetMapEntry(record, 0, {0, 0}));
    return entries;
}

PresetFallbackMapEntry::PresetFallbackMapEntry(const tFallbackMappingAssignment &record)
    : presetIdx{record.idx, false, record.bank}
    , fallbackIdx{record.fallbackIdx, false, record.fallbackBank}
    , xmlChecksum(record.xmlChecksum)
{
    for (const quint16 id : record.modelIds) {
        if (id == 0)
            break;
        modelIds.append(id);
    }
}

} // namespace Lzk
