#pragma once

#include <QtGlobal>

#include <array>

// Records of the amplifier-definition image: one device record, operation modes with their
// inputs and outputs, power supplies with one power limiter each.
namespace DAAmpBin {

struct tDevice
{
    static constexpr qsizetype byteSize = 36;

    quint32 namePos = 0;
    quint32 ampIdPos = 0;
    quint32 operationModePos = 0;
    quint32 powerSupplyPos = 0;
    std::array<quint8, 20> reserved{};

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.namePos, r.ampIdPos, r.operationModePos, r.powerSupplyPos, r.reserved);
    }
};

struct tOperationMode
{
    static constexpr qsizetype byteSize = 24;

    quint32 inputPos = 0;
    quint32 outputPos = 0;
    std::array<quint8, 8> reserved{};
    quint32 ampModeIdPos = 0;
    std::array<quint8, 4> reserved2{};

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.inputPos, r.outputPos, r.reserved, r.ampModeIdPos, r.reserved2);
    }
};

// Channel tags fill all four bytes when four characters long: no terminating zero.
using ChannelTag = std::array<char, 4>;

struct tInput
{
    static constexpr qsizetype byteSize = 16;
    static constexpr quint16 ValidFlag = 0x0001;
    static constexpr quint16 PhaseInversionFlag = 0x0002;

    ChannelTag channelTag{};
    std::array<quint8, 4> reserved{};
    quint16 sensitivity = 0; // V peak x 100
    quint16 status = 0;
    quint8 outputRef = 0;
    quint8 powerSupplyRef = 0;
    std::array<quint8, 2> reserved2{};

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.channelTag,
           r.reserved,
           r.sensitivity,
           r.status,
           r.outputRef,
           r.powerSupplyRef,
           r.reserved2);
    }
};

struct tOutput
{
    static constexpr qsizetype byteSize = 24;
    static constexpr quint16 ValidFlag = 0x0001;

    ChannelTag channelTag{};
    quint32 powerCharacteristicPos = 0;
    std::array<quint8, 8> reserved{};
    quint16 maxVPeak = 0; // V x 100
    quint16 maxAPeak = 0; // A x 10
    quint16 extgain = 0;  // dB x 10
    quint16 status = 0;

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.channelTag,
           r.powerCharacteristicPos,
           r.reserved,
           r.maxVPeak,
           r.maxAPeak,
           r.extgain,
           r.status);
    }
};

struct tPowerSupply
{
    static constexpr qsizetype byteSize = 8;

    quint32 powerlimiterPos = 0;
    quint16 maxw = 0;
    std::array<quint8, 2> reserved{};

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.powerlimiterPos, r.maxw, r.reserved);
    }
};

struct tPowerlimiter
{
    static constexpr qsizetype byteSize = 16;
    static constexpr quint16 ActiveFlag = 0x0001;
    static constexpr quint16 TempMonActiveFlag = 0x0002;

    std::array<quint8, 8> reserved{};
    quint16 timeconstant = 0;   // s
    quint16 powerthreshold = 0; // W
    quint16 status = 0;
    quint8 shutDownTemperature = 0; // degrees Celsius
    quint8 startTempLimTemperature = 0;

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.reserved,
           r.timeconstant,
           r.powerthreshold,
           r.status,
           r.shutDownTemperature,
           r.startTempLimTemperature);
    }
};

} // namespace DAAmpBin

namespace Lzk {

// The maximum power of an amplifier output into one impedance.
struct tPowerCharacteristic
{
    static constexpr qsizetype byteSize = 8;
    static constexpr quint16 ValidFlag = 0x8000;

    quint16 flags = 0;
    quint16 impedance = 0; // ohm x 100
    quint16 maxPower = 0;  // W
    std::array<quint8, 2> reserved{};

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.flags, r.impedance, r.maxPower, r.reserved);
    }
};

} // namespace Lzk
