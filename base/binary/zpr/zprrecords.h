#pragma once

#include <base/core/recordcodec.h>

#include <QtGlobal>

#include <array>

// Packed records of the ZPR module image, each described once by its field list.

namespace Lzk {

// Design parameters of an output's crossover FIR (16 bytes).
struct tCrossoverFir
{
    static constexpr qsizetype byteSize = 16;
    static constexpr quint8 ActiveFlag = 0x01;
    static constexpr quint8 EqualizeMeasurementFlag = 0x02;
    static constexpr quint8 UseOptimizerFlag = 0x04;
    static constexpr quint8 LowPassOnlyFlag = 0x08;

    std::array<quint16, 2> frequency{};
    std::array<quint8, 2> characteristic{};
    std::array<quint8, 2> order{};
    quint16 targetDelay = 0;
    quint8 targetSplDb = 0; // whole dB
    quint8 smoothingOctFraction = 0;
    quint8 algorithmId = 0;
    quint8 flags = 0;
    quint16 reserved = 0;

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.frequency,
           r.characteristic,
           r.order,
           r.targetDelay,
           r.targetSplDb,
           r.smoothingOctFraction,
           r.algorithmId,
           r.flags,
           r.reserved);
    }
    friend bool operator==(const tCrossoverFir &, const tCrossoverFir &) = default;
};

// One hardware output (4 bytes): which output feeds it, 255 for none.
struct tHardwareoutput
{
    static constexpr qsizetype byteSize = 4;
    static constexpr quint8 NoOutput = 255;
    static constexpr quint8 PhaseInversionFlag = 0x01;

    quint8 outputMap = 0;
    quint8 flags = 0;
    std::array<quint8, 2> reserved{};

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.outputMap, r.flags, r.reserved);
    }
    friend bool operator==(const tHardwareoutput &, const tHardwareoutput &) = default;
};

// Reserved for the device's power limiter (8 bytes); ZPR images point to it and leave it zero.
struct tPowerlimiter
{
    static constexpr qsizetype byteSize = 8;

    std::array<quint8, 8> reserved{};

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.reserved);
    }
};

} // namespace Lzk

namespace ZprBin {

// The device record (52 bytes), right after the header.
struct tDevice
{
    static constexpr qsizetype byteSize = 52;
    static constexpr quint16 AutoPreDelayFlag = 0x0001;
    static constexpr quint16 XoverTypeMask = 0x001E;
    static constexpr int XoverTypeShift = 1;
    static constexpr quint16 FallbackToAnalogFlag = 0x0020;
    static constexpr quint16 FallbackToAesFlag = 0x0040;

    quint32 namePosition = 0;
    quint32 inputsPosition = 0;
    quint32 outputsPosition = 0;
    quint32 powerlimiterPosition = 0;
    quint32 firPosition = 0;
    quint32 hardwareoutputsPosition = 0;
    std::array<quint8, 12> reserved{};
    quint16 gain = 0;
    quint16 analogGain = 0;
    quint16 aesGain = 0;
    quint16 ultimoGain = 0;
    quint16 completeFirLength = 0;
    quint16 status = 0;
    quint8 samplerate = 0;
    quint8 stereoLinks = 0;
    quint16 padding = 0;

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.namePosition,
           r.inputsPosition,
           r.outputsPosition,
           r.powerlimiterPosition,
           r.firPosition,
           r.hardwareoutputsPosition,
           r.reserved,
           r.gain,
           r.analogGain,
           r.aesGain,
           r.ultimoGain,
           r.completeFirLength,
           r.status,
           r.samplerate,
           r.stereoLinks,
           r.padding);
    }
};

// One input (28 bytes).
struct tInput
{
    static constexpr qsizetype byteSize = 28;
    static constexpr quint16 MuteFlag = 0x0001;
    static constexpr quint16 PhaseInversionFlag = 0x0002;

    quint32 biquadsPosition = 0;
    std::array<quint8, 16> reserved{};
    quint16 gain = 0;
    quint16 delay = 0;
    quint16 status = 0;
    quint8 inputtype = 0;
    quint8 padding = 0;

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.biquadsPosition, r.reserved, r.gain, r.delay, r.status, r.inputtype, r.padding);
    }
};

// One output (60 bytes).
struct tOutput
{
    static constexpr qsizetype byteSize = 60;
    static constexpr quint16 ActiveFlag = 0x0001;
    static constexpr quint16 MuteFlag = 0x0002;
    static constexpr quint16 PhaseInversionFlag = 0x0004;
    static constexpr quint16 IgnoredByPowerlimiterFlag = 0x0008;
    static constexpr quint16 LimiterTypeMask = 0x00F0;
    static constexpr int LimiterTypeShift = 4;
    static constexpr quint16 IsSpecialFlag = 0x0100;
    static constexpr quint16 LimiterConfigurableFlag = 0x0200;
    static constexpr quint16 UserAmpFlag = 0x0400;

    quint32 firPosition = 0;
    quint32 biquadsPosition = 0;
    quint32 filtersPosition = 0;
    quint32 crossoverFirPosition = 0;
    quint32 bandPeaklimitersPosition = 0;
    quint32 bandRmslimitersPosition = 0;
    std::array<quint8, 12> reserved{};
    quint16 crcFir = 0;
    quint16 postFirDelay = 0;
    quint16 measurementId = 0;
    quint16 gain = 0;
    quint16 delay = 0;
    quint16 impedance = 0;
    quint16 maxv = 0;
    quint16 maxw = 0;
    quint16 extgain = 0;
    quint16 firLength = 0;
    quint16 status = 0;
    quint8 inputtype = 0;
    quint8 padding = 0;

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.firPosition,
           r.biquadsPosition,
           r.filtersPosition,
           r.crossoverFirPosition,
           r.bandPeaklimitersPosition,
           r.bandRmslimitersPosition,
           r.reserved,
           r.crcFir,
           r.postFirDelay,
           r.measurementId,
           r.gain,
           r.delay,
           r.impedance,
           r.maxv,
           r.maxw,
           r.extgain,
           r.firLength,
           r.status,
           r.inputtype,
           r.padding);
    }
};

// One band peak limiter (12 bytes) with the position of its one biquad.
struct tBandPeaklimiter
{
    static constexpr qsizetype byteSize = 12;
    static constexpr quint8 ActiveFlag = 0x01;
    static constexpr quint8 LookaheadFlag = 0x02;

    quint32 biquadPosition = 0;
    quint16 attackRate = 0;
    quint16 releaseRate = 0;
    quint16 powerthreshold = 0;
    quint8 flags = 0;
    quint8 padding = 0;

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.biquadPosition, r.attackRate, r.releaseRate, r.powerthreshold, r.flags, r.padding);
    }
};

// One band RMS limiter (12 bytes) with the position of its one biquad.
struct tBandRmslimiter
{
    static constexpr qsizetype byteSize = 12;
    static constexpr quint8 ActiveFlag = 0x01;

    quint32 biquadPosition = 0;
    quint16 timeconstant = 0;
    quint16 releaseRate = 0;
    quint16 powerthreshold = 0;
    quint8 flags = 0;
    quint8 padding = 0;

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.biquadPosition, r.timeconstant, r.releaseRate, r.powerthreshold, r.flags, r.padding);
    }
};

inline constexpr qsizetype nameSize = 24;
inline constexpr quint8 biquadsPerOutput = 32;

} // namespace ZprBin
