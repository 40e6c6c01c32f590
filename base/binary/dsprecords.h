#pragma once

#include "structwrapperbase.h"

#include <QtGlobal>

namespace Lzk {

// The packed DSP records several families share. Each is a plain value that loads itself
// from and stores itself to its little-endian image bytes.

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

    static tBiquad load(const char *p);
    void store(char *p) const;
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

    static tFilter load(const char *p);
    void store(char *p) const;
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

    static tLimiter load(const char *p);
    void store(char *p) const;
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

    static tCompressor load(const char *p);
    void store(char *p) const;
    friend bool operator==(const tCompressor &, const tCompressor &) = default;
};

// One band limiter (12 bytes); its EQ bands lie in an array of tBiquad elsewhere.
struct tBandLimiter
{
    static constexpr qsizetype byteSize = 12;
    static constexpr int offBiquads = 0;
    static constexpr int offTimeconstant = 4;
    static constexpr int offReleaseRate = 6;
    static constexpr int offPowerThreshold = 8;
    static constexpr int offFlags = 10;
    static constexpr int offGroupNo = 11;
};

class BandLimiterBlock : public StructWrapperBase<tBandLimiter>
{
public:
    using LimiterType = Lzk::LimiterType;

    using StructWrapperBase<tBandLimiter>::StructWrapperBase;

    void init(quint32 biquadsPosition) { setField(tBandLimiter::offBiquads, biquadsPosition); }
    quint32 biquadsPosition() const { return field<quint32>(tBandLimiter::offBiquads); }
    // Element i of the biquad array; throws TreeImportFailure when it is not in the image.
    char *rawBiquad(int i) const { return pointer<tBiquad>(biquadsPosition(), i); }
    tBiquad biquad(int i) const { return tBiquad::load(rawBiquad(i)); }
    void setBiquad(int i, const tBiquad &biquad) { biquad.store(rawBiquad(i)); }

    quint16 timeconstant() const { return field<quint16>(tBandLimiter::offTimeconstant); }
    void setTimeconstant(quint16 value) { setField(tBandLimiter::offTimeconstant, value); }
    quint16 releaseRate() const { return field<quint16>(tBandLimiter::offReleaseRate); }
    void setReleaseRate(quint16 value) { setField(tBandLimiter::offReleaseRate, value); }
    quint16 powerThreshold() const { return field<quint16>(tBandLimiter::offPowerThreshold); }
    void setPowerThreshold(quint16 value) { setField(tBandLimiter::offPowerThreshold, value); }
    quint8 flags() const { return field<quint8>(tBandLimiter::offFlags); }
    void setFlags(quint8 value) { setField(tBandLimiter::offFlags, value); }
    LimiterType limiterType() const { return LimiterFlags::type(flags()); }
    // ORs the type into the flags; the record starts zeroed.
    void setLimiterType(LimiterType type)
    {
        setFlags(flags() | ((quint8(type) << LimiterFlags::TypeShift) & LimiterFlags::TypeMask));
    }
    quint8 groupNo() const { return field<quint8>(tBandLimiter::offGroupNo); }
    void setGroupNo(quint8 value) { setField(tBandLimiter::offGroupNo, value); }
};

} // namespace Lzk
