#pragma once

#include <base/presetlists/presetinfolist.h>
#include <base/protocol/commands/commandflags.h>

#include <optional>

namespace Lzk {

class SimpleCommandRequest;

// What a rename needs of the device's preset list state: the active preset, whether it was
// changed since its recall, and a recall that keeps that state up to date.
class AbstractPresetRecaller
{
public:
    virtual ~AbstractPresetRecaller() = default;

    virtual std::optional<PresetInfoList::Index> activeIdx() const = 0;
    virtual bool isDirty() const = 0;
    // Sends the recall and hands the running request over.
    virtual SimpleCommandRequest *recallPresetByIdx(const PresetInfoList::Index &index,
                                                    PresetRecallFlags flags)
        = 0;
};

} // namespace Lzk
