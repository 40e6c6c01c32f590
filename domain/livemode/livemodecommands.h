#pragma once

#include <base/presettree/tiaddr.h>
#include <base/presettree/treeitem.h>
#include <base/protocol/commands/livecommands.h>

#include <QVariant>

#include <utility>

namespace Lzk {
class DeviceData;
class DPreset;
class PresetDescription;
} // namespace Lzk

namespace Lzl {

// Whether a change of the value at the address can be mirrored live to the device: every tag
// below the root must be one the device takes live. Indices play no part.
bool isLiveModeRelevantV(const Lzk::TIAddr &address, const Lzk::DeviceData &device);
// Only EQ bands added to or removed from an Amp2 global preset travel live.
bool isLiveModeRelevantS(const Lzk::TIAddr &parent,
                         Lzk::ChangeType changeType,
                         const Lzk::TIAddr &relative,
                         const Lzk::DeviceData &device);

// The changed item's command first. A user preset (6501) adds the EQ slot commands that realise
// one of its filters on the device, or puts the device's output delay (base pre-FIR delay plus
// user post-FIR delay) before a post-FIR delay. `second` (standalone) is set when the group has
// several commands or carries text: such a group must not be merged with other commands.
std::pair<Lzk::LiveCmdGroup, bool> buildLiveModeCmdGroupV(const Lzk::TIAddr &address,
                                                          const Lzk::DPreset *preset,
                                                          bool mayDelayRecompute);
// The commands for an EQ band (parent + relative) added or removed: one that switches the slot
// off, or six that set it up, the last one letting the device recompute. Empty for Other.
Lzk::LiveCmdGroup buildLiveModeCmdGroupS(const Lzk::TIAddr &parent,
                                         Lzk::ChangeType changeType,
                                         const Lzk::TIAddr &relative,
                                         const Lzk::DPreset *preset);

// A numeric command from a value in physical units, encoded with the description's item type of
// the address's last tag. Throws IllegalItemData for a tag the description lacks.
Lzk::LiveCmd buildV2LiveCmdFromVariant(const Lzk::PresetDescription *description,
                                       const Lzk::TIAddr &address,
                                       const QVariant &value,
                                       bool delayRecompute);

} // namespace Lzl
