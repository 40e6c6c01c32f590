#pragma once

#include <QtGlobal>

#include <array>

namespace JxBin {

// The device record of a JX image; every position is an image address (base address 0).
struct tDeviceSetup
{
    static constexpr qsizetype byteSize = 36;

    quint32 mountAnglePos = 0;
    quint32 namePos = 0;
    quint32 inputPos = 0;
    quint32 outputPos = 0;
    quint32 beamPos = 0;
    quint32 limiterPos = 0;
    quint32 hardwareInputPos = 0;
    quint8 reserved = 0;
    quint8 sampleRate = 0;
    quint8 algorithmId = 0;
    quint8 nBeams = 0;
    quint8 slsType = 0;
    quint8 nHardwareInputs = 0;
    quint8 nBiquadsBandLimiterOutput = 0;
    quint8 algorithmVersion = 0;

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.mountAnglePos,
           r.namePos,
           r.inputPos,
           r.outputPos,
           r.beamPos,
           r.limiterPos,
           r.hardwareInputPos,
           r.reserved,
           r.sampleRate,
           r.algorithmId,
           r.nBeams,
           r.slsType,
           r.nHardwareInputs,
           r.nBiquadsBandLimiterOutput,
           r.algorithmVersion);
    }
    friend bool operator==(const tDeviceSetup &, const tDeviceSetup &) = default;
};

struct tInput
{
    static constexpr qsizetype byteSize = 28;
    static constexpr quint16 PilotActiveFlag = 0x0001;
    static constexpr quint16 AttenuateFlag = 0x0400;
    static constexpr quint16 HighpassFlag = 0x0800;
    static constexpr quint16 PhantomPowerFlag = 0x1000;
    static constexpr quint16 MuteFlag = 0x2000;
    static constexpr quint16 PhaseInversionFlag = 0x4000;
    static constexpr quint16 PresentFlag = 0x8000;

    quint16 pilotFrequency = 0;
    quint8 pilotThreshold = 0;
    quint8 reserved1 = 0;
    quint32 biquadPos = 0;
    quint32 limiterPos = 0;
    quint32 firPos = 0;
    quint16 gain = 0;
    quint16 delay = 0;
    quint16 status = 0;
    std::array<quint8, 6> reserved2{};

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.pilotFrequency,
           r.pilotThreshold,
           r.reserved1,
           r.biquadPos,
           r.limiterPos,
           r.firPos,
           r.gain,
           r.delay,
           r.status,
           r.reserved2);
    }
    friend bool operator==(const tInput &, const tInput &) = default;
};

struct tOutput
{
    static constexpr qsizetype byteSize = 32;
    static constexpr quint16 IgnoredByPowerLimiterFlag = 0x1000;
    static constexpr quint16 MuteFlag = 0x2000;
    static constexpr quint16 PhaseInversionFlag = 0x4000;
    static constexpr quint16 PresentFlag = 0x8000;

    quint32 namePos = 0;
    quint32 biquadPos = 0;
    quint32 bandLimiterPos = 0;
    quint32 firPos = 0;
    quint16 gain = 0;
    quint16 delay = 0;
    quint16 extGain = 0;
    quint16 maxV = 0;
    quint16 impedance = 0;
    quint16 maxW = 0;
    quint16 status = 0;
    quint8 groupNo = 0;
    quint8 reserved = 0;

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.namePos,
           r.biquadPos,
           r.bandLimiterPos,
           r.firPos,
           r.gain,
           r.delay,
           r.extGain,
           r.maxV,
           r.impedance,
           r.maxW,
           r.status,
           r.groupNo,
           r.reserved);
    }
    friend bool operator==(const tOutput &, const tOutput &) = default;
};

} // namespace JxBin

namespace Lzk {

// One physical input of a JX device.
struct tHardwareInput
{
    static constexpr qsizetype byteSize = 8;
    static constexpr quint16 ActiveFlag = 0x0001;
    static constexpr quint16 AesSpdifSwitchFlag = 0x0002;
    static constexpr quint16 RightChannelFlag = 0x0004;
    static constexpr quint16 BothChannelsFlag = 0x0008;

    quint16 gain = 0;
    quint16 status = 0;
    quint8 inputType = 0;
    std::array<quint8, 3> reserved{};

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.gain, r.status, r.inputType, r.reserved);
    }
    friend bool operator==(const tHardwareInput &, const tHardwareInput &) = default;
};

// One beam of a beam-steering variant; plain JX images hold none.
struct tBeamParameter
{
    static constexpr qsizetype byteSize = 12;
    static constexpr quint16 InUseFlag = 0x0001;
    static constexpr quint16 MuteFlag = 0x0002;

    quint16 status = 0;
    quint16 beamWidth = 0;
    qint16 beamTilt = 0;
    quint16 beamFocus = 0;
    quint16 gain = 0;
    quint8 beamAc = 0;
    quint8 reserved = 0;

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.status, r.beamWidth, r.beamTilt, r.beamFocus, r.gain, r.beamAc, r.reserved);
    }
    friend bool operator==(const tBeamParameter &, const tBeamParameter &) = default;
};

} // namespace Lzk
