#pragma once

#include "presetinfolist.h"

#include <QList>
#include <QPair>

#include <array>

namespace Lzk {

// One position of a device's encoder preset map.
struct tPresetMappingEncoderAssignment
{
    static constexpr qsizetype byteSize = 6;
    quint8 idx = 0;
    quint8 bank = 0;
    quint32 xmlChecksum = 0;

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.idx, r.bank, r.xmlChecksum);
    }

    friend bool operator==(const tPresetMappingEncoderAssignment &,
                           const tPresetMappingEncoderAssignment &)
        = default;
};

// One fallback assignment: the preset that replaces a regular one in a failure mode.
struct tFallbackMappingAssignment
{
    static constexpr qsizetype byteSize = 24;
    static constexpr int maxModelIds = 8;
    quint8 idx = 0;
    quint8 bank = 0;
    std::array<quint16, maxModelIds> modelIds{}; // ends at the first zero
    quint8 fallbackIdx = 0;
    quint8 fallbackBank = 0;
    quint32 xmlChecksum = 0;

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.idx, r.bank, r.modelIds, r.fallbackIdx, r.fallbackBank, r.xmlChecksum);
    }
};

// One selector position of a device's preset map.
struct DevicePresetMapEntry
{
    // Positions per encoder group and groups per device spec.
    static constexpr int positionsPerGroup = 15;

    DevicePresetMapEntry() = default;
    DevicePresetMapEntry(const tPresetMappingEncoderAssignment &record,
                         quint8 deviceSpecId,
                         QPair<quint8, quint8> encoderIdx);

    // Record n is position n mod 15 of group (n / 15) mod 15 of device spec 1 + n / 225.
    static QList<DevicePresetMapEntry>
    fromAssignments(const QList<tPresetMappingEncoderAssignment> &records);
    // Every record at position (0, 0) with encoder value 0: nothing selects from them.
    static QList<DevicePresetMapEntry>
    fromPlainAssignments(const QList<tPresetMappingEncoderAssignment> &records);

    friend bool operator==(const DevicePresetMapEntry &, const DevicePresetMapEntry &) = default;

    PresetInfoList::Index presetIdx;
    QPair<quint8, quint8> encoderIdx{0, 0}; // group, position in the group
    quint32 xmlChecksum = 0;
    quint8 deviceSpecId = 0; // counted from 1
};

struct PresetFallbackMapEntry
{
    PresetFallbackMapEntry() = default;
    explicit PresetFallbackMapEntry(const tFallbackMappingAssignment &record);

    friend bool operator==(const PresetFallbackMapEntry &, const PresetFallbackMapEntry &)
        = default;

    PresetInfoList::Index presetIdx;
    QList<quint16> modelIds; // at most 8
    PresetInfoList::Index fallbackIdx;
    quint32 xmlChecksum = 0;
};

} // namespace Lzk
