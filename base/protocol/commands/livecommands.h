#pragma once

#include <base/presettree/tiaddr.h>
#include <base/protocol/devicecommand.h>
#include <base/protocol/tdevparheader.h>

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <utility>

namespace Lzk {

class AbstractDeviceCommandFactory;
class DPreset;

// One step of a live-command path: the tag's level and the item's index among its siblings.
struct tV2LivePathStep
{
    static constexpr qsizetype byteSize = 2;
    quint8 level = 0;
    quint8 index = 0;

    friend bool operator==(const tV2LivePathStep &, const tV2LivePathStep &) = default;

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.level, r.index);
    }
};

// One preset value on its way to or from a playing device.
struct tV2LiveCommandMsg
{
    static constexpr qsizetype byteSize = 16;
    static constexpr int maxSteps = 5;
    static constexpr quint8 textPayloadBit = 0x01;
    static constexpr quint8 unsupportedControlBits = 0x7E; // bit 7 is ignored
    static constexpr quint8 delayRecomputeBit = 0x01;

    quint8 controlFlags = 0;
    quint8 commandFlags = 0;
    // Deepest address step first; unused steps are 0 0.
    std::array<tV2LivePathStep, maxSteps> path{};
    // The item's binary value, or the byte count of the text payload.
    quint32 value = 0;

    friend bool operator==(const tV2LiveCommandMsg &, const tV2LiveCommandMsg &) = default;

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.controlFlags, r.commandFlags, r.path, r.value);
    }
};

// The record and its payload: empty for a value, the zero-terminated Latin-1 text otherwise.
using LiveCmd = std::pair<tV2LiveCommandMsg, QByteArray>;
using LiveCmdGroup = QList<LiveCmd>;

// A group travels in one datagram; bigger ones are split by the sender.
constexpr qsizetype maxLiveMessageSize = 65'507;

// The path builders throw IllegalItemData naming the address when it has more steps below the
// root than the record holds, an index outside 0..255 or a tag without level: such a record
// would change another item of the playing preset.
LiveCmd buildV2LiveCmdFromValue(const TIAddr &addr, quint32 value, bool delayRecompute);
LiveCmd buildV2LiveCmdFromString(const TIAddr &addr, const QString &text);
// The item's current value; conversion errors of the item reach the caller.
LiveCmd buildV2LiveCmd(const TIAddr &addr, const DPreset *preset, bool delayRecompute);

tDevParHeader buildV1LiveCmd(const TIAddr &addr, const DPreset *preset);

// The one type-1 message of a group for a version-2 factory. A group over one datagram, or a
// factory of another version, yields an empty command and a critical log line.
DeviceCommand buildV2LiveGroupCmd(const AbstractDeviceCommandFactory &factory,
                                  const LiveCmdGroup &group);
// The version-1 command of a live record, for component 0.
DeviceCommand buildV1LiveParamCmd(const AbstractDeviceCommandFactory &factory,
                                  const tDevParHeader &header);

// Unsupported control bits or a text longer than the data drop the whole group.
LiveCmdGroup liveCmdGroupFromByteArray(QByteArray data);
// Steps whose level has no tag are skipped.
TIAddr addressFromMsg(const tV2LiveCommandMsg &msg);

QString printV2LiveCmd(const LiveCmd &cmd);
QString printV2LiveCmdGroup(const LiveCmdGroup &group);

} // namespace Lzk
