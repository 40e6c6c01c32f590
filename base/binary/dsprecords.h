#pragma once

#include "structwrapperbase.h"

#include <QtGlobal>

namespace Lzk {

// The packed DSP records several families share, each described once by its field list.

// One parametric EQ band (12 bytes).
struct tBiquad
{
    static constexpr qsizetype byteSize = 12;
    static constexpr quint16 SpecialFlag = 0x0001;
    static constexpr quint16 ActiveFlag = 0x1000;
    static constexpr quint16 IsEqFlag = 0x4000;
    static constexpr quint16 ValidFlag = 0x8000;
    static constexpr int EqtypeShift = 8;

    quint32 quality = 0;
    quint16 flags = 0;
    quint16 gain = 0;
    quint16 frequency = 0;
    quint16 reserved = 0;

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.quality, r.flags, r.gain, r.frequency, r.reserved);
    }
    friend bool operator==(const tBiquad &, const tBiquad &) = default;
};

// One crossover filter (8 bytes).
struct tFilter
{
    static constexpr qsizetype byteSize = 8;
    static constexpr quint8 ActiveFlag = 0x01;
    static constexpr quint8 ValidFlag = 0x02;
    static constexpr quint8 SpecialFlag = 0x04;

    quint16 frequency = 0;
    quint8 maxOrder = 0;
    quint8 reserved = 0;
    quint8 filterType = 0;
    quint8 characteristic = 0;
    quint8 order = 0;
    quint8 flags = 0;

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.frequency, r.maxOrder, r.reserved, r.filterType, r.characteristic, r.order, r.flags);
    }
    friend bool operator==(const tFilter &, const tFilter &) = default;
};

// Limiter types in bits 5 and 6 of a limiter's flags.
enum class LimiterType : quint8 { None = 0, Other = 1, Peak = 2, Rms = 3 };

// Flag bits shared by limiters and band limiters.
struct LimiterFlags
{
    static constexpr quint8 Active = 0x08;
    static constexpr quint8 Lookahead = 0x10;
    static constexpr quint8 TypeMask = 0x60;
    static constexpr int TypeShift = 5;
    static constexpr quint8 Valid = 0x80;

    static LimiterType type(quint8 flags) { return LimiterType((flags & TypeMask) >> TypeShift); }
};

// One limiter (8 bytes).
struct tLimiter
{
    static constexpr qsizetype byteSize = 8;

    // Attack rate for a peak limiter.
    quint16 timeconstant = 0;
    quint16 releaseRate = 0;
    quint16 powerThreshold = 0;
    quint8 flags = 0;
    quint8 reserved = 0;

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.timeconstant, r.releaseRate, r.powerThreshold, r.flags, r.reserved);
    }
    friend bool operator==(const tLimiter &, const tLimiter &) = default;
};

// One compressor (7 bytes); no image of this program holds one.
struct tCompressor
{
    static constexpr qsizetype byteSize = 7;
    static constexpr quint8 ActiveFlag = 0x01;
    static constexpr quint8 AutoGainFlag = 0x02;

    quint16 attack = 0;
    quint16 release = 0;
    quint8 threshold = 0;
    quint8 flags = 0;
    quint8 ratio = 0;

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.attack, r.release, r.threshold, r.flags, r.ratio);
    }
    friend bool operator==(const tCompressor &, const tCompressor &) = default;
};

// One band limiter (12 bytes); its EQ bands lie in an array of tBiquad elsewhere.
struct tBandLimiter
{
    static constexpr qsizetype byteSize = 12;

    quint32 biquadsPosition = 0;
    // Attack rate for a peak limiter.
    quint16 timeconstant = 0;
    quint16 releaseRate = 0;
    quint16 powerThreshold = 0;
    quint8 flags = 0;
    quint8 groupNo = 0;

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.biquadsPosition, r.timeconstant, r.releaseRate, r.powerThreshold, r.flags, r.groupNo);
    }
    friend bool operator==(const tBandLimiter &, const tBandLimiter &) = default;
};

class BandLimiterBlock : public StructWrapperBase<tBandLimiter>
{
public:
    using LimiterType = Lzk::LimiterType;

    using StructWrapperBase<tBandLimiter>::StructWrapperBase;

    void init(quint32 biquadsPosition)
    {
        setField(&tBandLimiter::biquadsPosition, biquadsPosition);
    }
    quint32 biquadsPosition() const { return value().biquadsPosition; }
    // Element i of the biquad array; throws TreeImportFailure when it is not in the image.
    char *rawBiquad(int i) const { return pointer<tBiquad>(biquadsPosition(), i); }
    tBiquad biquad(int i) const { return loadRecord<tBiquad>(rawBiquad(i)); }
    void setBiquad(int i, const tBiquad &biquad) { storeRecord(rawBiquad(i), biquad); }

    quint16 timeconstant() const { return value().timeconstant; }
    void setTimeconstant(quint16 v) { setField(&tBandLimiter::timeconstant, v); }
    quint16 releaseRate() const { return value().releaseRate; }
    void setReleaseRate(quint16 v) { setField(&tBandLimiter::releaseRate, v); }
    quint16 powerThreshold() const { return value().powerThreshold; }
    void setPowerThreshold(quint16 v) { setField(&tBandLimiter::powerThreshold, v); }
    quint8 flags() const { return value().flags; }
    void setFlags(quint8 v) { setField(&tBandLimiter::flags, v); }
    LimiterType limiterType() const { return LimiterFlags::type(flags()); }
    // ORs the type into the flags; the record starts zeroed.
    void setLimiterType(LimiterType type)
    {
        setFlags(flags() | ((quint8(type) << LimiterFlags::TypeShift) & LimiterFlags::TypeMask));
    }
    quint8 groupNo() const { return value().groupNo; }
    void setGroupNo(quint8 v) { setField(&tBandLimiter::groupNo, v); }
};

} // namespace Lzk
