#pragma once

#include <QtGlobal>

#include <array>

// The packed records of a DA crossover image, each described once by its field list.

namespace Lzk {

// Speaker metadata of a crossover preset (408 bytes); the texts are Latin-1 and zero-filled.
struct tSpeakerMeta
{
    static constexpr qsizetype byteSize = 408;

    quint16 nominalBandLowHz = 0;
    quint16 nominalBandHighHz = 0;
    std::array<char, 16> productLineId{};
    std::array<char, 24> productLineName{};
    std::array<char, 16> speakerComponentId{};
    std::array<char, 24> speakerComponentName{};
    std::array<char, 16> presetId{};
    std::array<char, 24> presetDisplayName{};
    std::array<char, 281> description{};
    std::array<quint8, 3> reserved{};

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.nominalBandLowHz,
           r.nominalBandHighHz,
           r.productLineId,
           r.productLineName,
           r.speakerComponentId,
           r.speakerComponentName,
           r.presetId,
           r.presetDisplayName,
           r.description,
           r.reserved);
    }
    friend bool operator==(const tSpeakerMeta &, const tSpeakerMeta &) = default;
};

// The speaker channel category of one output (4 bytes).
struct tSpeakerChannelMeta
{
    static constexpr qsizetype byteSize = 4;

    quint8 category = 0;
    std::array<quint8, 3> reserved{};

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.category, r.reserved);
    }
    friend bool operator==(const tSpeakerChannelMeta &, const tSpeakerChannelMeta &) = default;
};

} // namespace Lzk

namespace DAXoverBin {

// 40 bytes at position 60.
struct tDevice
{
    static constexpr qsizetype byteSize = 40;
    static constexpr quint16 AutoPreDelayFlag = 0x0001;
    static constexpr quint16 XoverTypeMask = 0x001E;
    static constexpr int XoverTypeShift = 1;

    quint32 namePos = 0;
    quint32 speakerMetaPos = 0;
    quint32 outputPos = 0;
    // Lets the device move all coefficients as a whole.
    quint32 completeFirPos = 0;
    std::array<quint8, 16> reserved{};
    quint16 completeFirLength = 0;
    quint16 status = 0;
    quint8 samplerate = 0;
    std::array<quint8, 3> reserved2{};

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.namePos,
           r.speakerMetaPos,
           r.outputPos,
           r.completeFirPos,
           r.reserved,
           r.completeFirLength,
           r.status,
           r.samplerate,
           r.reserved2);
    }
    friend bool operator==(const tDevice &, const tDevice &) = default;
};

// One output (52 bytes).
struct tOutput
{
    static constexpr qsizetype byteSize = 52;
    static constexpr quint8 MuteFlag = 0x01;
    static constexpr quint8 PhaseInversionFlag = 0x02;

    quint32 firPos = 0;
    quint32 speakerChannelMetaPos = 0;
    quint32 biquadPos = 0;
    quint32 filterPos = 0;
    quint32 bandPeaklimiterPos = 0;
    quint32 bandRmslimiterPos = 0;
    quint32 delay = 0; // samples
    std::array<quint8, 10> reserved{};
    quint16 firLatency = 0; // samples
    quint16 crcFir = 0;     // over the stored, scrambled coefficient bytes
    quint16 gain = 0;
    quint16 impedance = 0;
    quint16 firLength = 0;
    quint8 status = 0;
    std::array<quint8, 3> reserved2{};

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.firPos,
           r.speakerChannelMetaPos,
           r.biquadPos,
           r.filterPos,
           r.bandPeaklimiterPos,
           r.bandRmslimiterPos,
           r.delay,
           r.reserved,
           r.firLatency,
           r.crcFir,
           r.gain,
           r.impedance,
           r.firLength,
           r.status,
           r.reserved2);
    }
    friend bool operator==(const tOutput &, const tOutput &) = default;
};

// One peak band limiter (12 bytes); its 4 EQ slots lie at biquadPos.
struct tBandPeaklimiter
{
    static constexpr qsizetype byteSize = 12;
    static constexpr quint8 ActiveFlag = 0x01;
    static constexpr quint8 LookaheadFlag = 0x02;

    quint32 biquadPos = 0;
    quint16 attackRate = 0;
    quint16 releaseRate = 0;
    quint16 powerthreshold = 0; // W
    quint8 flags = 0;
    quint8 holdTime = 0; // ms

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.biquadPos, r.attackRate, r.releaseRate, r.powerthreshold, r.flags, r.holdTime);
    }
    friend bool operator==(const tBandPeaklimiter &, const tBandPeaklimiter &) = default;
};

// One RMS band limiter (12 bytes); its 4 EQ slots lie at biquadPos.
struct tBandRmslimiter
{
    static constexpr qsizetype byteSize = 12;
    static constexpr quint8 ActiveFlag = 0x01;

    quint32 biquadPos = 0;
    quint16 timeconstant = 0;
    quint16 releaseRate = 0;
    quint16 powerthreshold = 0; // W
    quint8 flags = 0;
    quint8 reserved = 0;

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.biquadPos, r.timeconstant, r.releaseRate, r.powerthreshold, r.flags, r.reserved);
    }
    friend bool operator==(const tBandRmslimiter &, const tBandRmslimiter &) = default;
};

} // namespace DAXoverBin
