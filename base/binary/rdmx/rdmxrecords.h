#pragma once

#include <QtGlobal>

#include <array>

namespace RdmxBin {

// Bits of the status words.
namespace Status {
inline constexpr quint16 FallbackToAnalog = 0x0001;
inline constexpr quint16 FallbackToAes = 0x0002;
inline constexpr quint16 Mute = 0x0001;
inline constexpr quint16 PhaseInversion = 0x0002;
inline constexpr quint16 IgnoredByPowerlimiter = 0x0004;
inline constexpr quint8 Active = 0x01;
} // namespace Status

// The device record (56 bytes): positions of every other block, then the device values.
struct tDevice
{
    static constexpr qsizetype byteSize = 56;

    quint32 namePosition = 0;
    quint32 inputPosition = 0;
    quint32 outputsPosition = 0;
    quint32 powerlimiterPosition = 0;
    quint32 firPosition = 0; // the whole FIR area
    quint32 hardwareoutputsPosition = 0;
    quint32 beamBlobPosition = 0;
    quint32 filtersetIdPosition = 0;
    quint32 componentSpecPosition = 0;
    quint32 reserved1 = 0;
    quint16 beamBlobLength = 0; // terminating zero included, not rounded
    quint16 analogGain = 0;
    quint16 aesGain = 0;
    quint16 ultimoGain = 0;
    quint16 completeFirLength = 0; // taps
    quint16 status = 0;
    quint8 samplerate = 0;
    quint8 algorithmId = 0;
    quint8 algorithmVersion = 0;
    quint8 reserved2 = 0;

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.namePosition,
           r.inputPosition,
           r.outputsPosition,
           r.powerlimiterPosition,
           r.firPosition,
           r.hardwareoutputsPosition,
           r.beamBlobPosition,
           r.filtersetIdPosition,
           r.componentSpecPosition,
           r.reserved1,
           r.beamBlobLength,
           r.analogGain,
           r.aesGain,
           r.ultimoGain,
           r.completeFirLength,
           r.status,
           r.samplerate,
           r.algorithmId,
           r.algorithmVersion,
           r.reserved2);
    }
    friend bool operator==(const tDevice &, const tDevice &) = default;
};

// The one input (36 bytes).
struct tInput
{
    static constexpr qsizetype byteSize = 36;

    quint32 firPosition = 0;
    quint32 biquadsPosition = 0;
    std::array<quint8, 16> reserved1{};
    quint16 crcFir = 0; // over the stored, scrambled bytes
    quint16 gain = 0;
    quint16 delay = 0;     // samples
    quint16 firLength = 0; // taps
    quint16 status = 0;
    quint8 inputtype = 0;
    quint8 reserved2 = 0;

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.firPosition,
           r.biquadsPosition,
           r.reserved1,
           r.crcFir,
           r.gain,
           r.delay,
           r.firLength,
           r.status,
           r.inputtype,
           r.reserved2);
    }
    friend bool operator==(const tInput &, const tInput &) = default;
};

// One output (52 bytes).
struct tOutput
{
    static constexpr qsizetype byteSize = 52;

    quint32 firPosition = 0;
    quint32 biquadsPosition = 0;
    quint32 filtersPosition = 0;
    quint32 bandPeaklimitersPosition = 0;
    quint32 bandRmslimitersPosition = 0;
    std::array<quint8, 12> reserved1{};
    quint16 crcFir = 0;
    quint16 gain = 0;
    quint16 delay = 0;
    quint16 impedance = 0;
    quint16 maxv = 0;
    quint16 maxw = 0;
    quint16 extgain = 0;
    quint16 firLength = 0;
    quint16 status = 0;
    quint8 inputtype = 0;
    quint8 reserved2 = 0;

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.firPosition,
           r.biquadsPosition,
           r.filtersPosition,
           r.bandPeaklimitersPosition,
           r.bandRmslimitersPosition,
           r.reserved1,
           r.crcFir,
           r.gain,
           r.delay,
           r.impedance,
           r.maxv,
           r.maxw,
           r.extgain,
           r.firLength,
           r.status,
           r.inputtype,
           r.reserved2);
    }
    friend bool operator==(const tOutput &, const tOutput &) = default;
};

// One band peak limiter (12 bytes); its biquads lie in the band limiter biquad block.
struct tBandPeaklimiter
{
    static constexpr qsizetype byteSize = 12;

    quint32 biquadsPosition = 0;
    quint32 reserved = 0;
    quint16 powerthreshold = 0;
    quint8 status = 0;
    quint8 nBiquads = 0;

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.biquadsPosition, r.reserved, r.powerthreshold, r.status, r.nBiquads);
    }
    friend bool operator==(const tBandPeaklimiter &, const tBandPeaklimiter &) = default;
};

// One band RMS limiter (12 bytes).
struct tBandRmslimiter
{
    static constexpr qsizetype byteSize = 12;

    quint32 biquadsPosition = 0;
    quint16 timeconstant = 0;
    quint16 releaseRate = 0;
    quint16 powerthreshold = 0;
    quint8 status = 0;
    quint8 nBiquads = 0;

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.biquadsPosition,
           r.timeconstant,
           r.releaseRate,
           r.powerthreshold,
           r.status,
           r.nBiquads);
    }
    friend bool operator==(const tBandRmslimiter &, const tBandRmslimiter &) = default;
};

} // namespace RdmxBin

namespace Lzk {

// The identity of the device component a preset is made for (72 bytes).
struct tComponentSpecMini
{
    static constexpr qsizetype byteSize = 72;
    static constexpr int MaxModelIds = 32;

    std::array<quint16, MaxModelIds> modelIds{}; // the first nModelIds are used
    quint16 deviceTypeId = 0;
    quint8 vendorId = 0;
    quint8 nModelIds = 0;
    quint8 componentIdx = 0;
    std::array<quint8, 3> reserved{};

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.modelIds, r.deviceTypeId, r.vendorId, r.nModelIds, r.componentIdx, r.reserved);
    }
    friend bool operator==(const tComponentSpecMini &, const tComponentSpecMini &) = default;
};

} // namespace Lzk
