#pragma once

#include <QtGlobal>

#include <array>

// The packed records of a DA global image, each described once by its field list.

namespace Lzk {

// One power-amplifier instance (36 bytes): a power-amp definition and one of its modes.
struct tAmp
{
    static constexpr qsizetype byteSize = 36;

    std::array<char, 32> ampId{};
    quint8 opMode = 0;
    std::array<quint8, 3> reserved{};

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.ampId, r.opMode, r.reserved);
    }
    friend bool operator==(const tAmp &, const tAmp &) = default;
};

// The speaker preset a logical input plays, by its three ids (52 bytes).
struct tSpeakerPresetRef
{
    static constexpr qsizetype byteSize = 52;

    std::array<char, 16> productLineId{};
    std::array<char, 16> speakerComponentId{};
    std::array<char, 16> presetId{};
    std::array<quint8, 4> reserved{};

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.productLineId, r.speakerComponentId, r.presetId, r.reserved);
    }
    friend bool operator==(const tSpeakerPresetRef &, const tSpeakerPresetRef &) = default;
};

} // namespace Lzk

namespace DAGlobalBin {

// 40 bytes at position 60.
struct tDevice
{
    static constexpr qsizetype byteSize = 40;
    static constexpr quint16 FallbackToAnalogFlag = 0x0001;
    static constexpr quint16 FallbackToAesFlag = 0x0002;

    quint32 namePos = 0;
    quint32 inputPos = 0;
    quint32 outputPos = 0;
    quint32 ampPos = 0;
    std::array<quint8, 12> reserved{};
    quint16 analogGain = 0;
    quint16 aesGain = 0;
    quint16 ultimoGain = 0;
    quint16 status = 0;
    quint8 samplerate = 0;
    quint8 nAmps = 0;
    std::array<quint8, 2> reserved2{};

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.namePos,
           r.inputPos,
           r.outputPos,
           r.ampPos,
           r.reserved,
           r.analogGain,
           r.aesGain,
           r.ultimoGain,
           r.status,
           r.samplerate,
           r.nAmps,
           r.reserved2);
    }
    friend bool operator==(const tDevice &, const tDevice &) = default;
};

// One logical input (36 bytes).
struct tInput
{
    static constexpr qsizetype byteSize = 36;
    static constexpr quint16 ValidFlag = 0x0001;
    static constexpr quint16 MuteFlag = 0x0002;
    static constexpr quint16 SoloFlag = 0x0004; // never set
    static constexpr quint16 BypassDelayFlag = 0x0008;
    static constexpr quint16 BypassEqFlag = 0x0010;
    static constexpr quint16 PhaseInversionFlag = 0x0020;
    // At least one output takes its signal from this input.
    static constexpr quint16 InUseFlag = 0x0040;

    quint32 namePos = 0;
    quint32 speakerPresetRefPos = 0;
    quint32 biquadPos = 0;
    quint32 colour = 0;   // 0xAARRGGBB, opaque
    quint32 delay192 = 0; // samples at 192 kHz
    std::array<quint8, 8> reserved{};
    quint16 gain = 0;
    quint16 status = 0;
    quint8 inputtype = 0;
    std::array<quint8, 3> reserved2{};

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.namePos,
           r.speakerPresetRefPos,
           r.biquadPos,
           r.colour,
           r.delay192,
           r.reserved,
           r.gain,
           r.status,
           r.inputtype,
           r.reserved2);
    }
    friend bool operator==(const tInput &, const tInput &) = default;
};

// One output (20 bytes).
struct tOutput
{
    static constexpr qsizetype byteSize = 20;
    static constexpr quint16 MuteFlag = 0x0001;
    static constexpr quint16 SoloFlag = 0x0002; // never set

    std::array<quint8, 12> reserved{};
    quint16 status = 0;
    quint8 inputRef = 0;
    quint8 speakerComponentChannelId = 0;
    quint8 ampRef = 0;
    quint8 ampChannel = 0;
    std::array<quint8, 2> reserved2{};

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.reserved,
           r.status,
           r.inputRef,
           r.speakerComponentChannelId,
           r.ampRef,
           r.ampChannel,
           r.reserved2);
    }
    friend bool operator==(const tOutput &, const tOutput &) = default;
};

} // namespace DAGlobalBin
