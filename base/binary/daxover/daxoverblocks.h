#pragma once

#include "daxoverrecords.h"

#include <base/binary/dsprecords.h>
#include <base/binary/structwrapperbase.h>

#include <QList>
#include <QString>

namespace DAXoverBin {

class AddressSchemer;

// Views of the records of a DA crossover image. Each follows the positions stored in the
// image and checks every record, text and coefficient array against the image before use.

class BandPeaklimiterBlock final : public Lzk::StructWrapperBase<tBandPeaklimiter>
{
public:
    using StructWrapperBase::StructWrapperBase;

    void init(const AddressSchemer &schemer, quint8 limiter);

    quint16 attackRate() const { return value().attackRate; }
    void setAttackRate(quint16 v) { setField(&tBandPeaklimiter::attackRate, v); }
    quint16 releaseRate() const { return value().releaseRate; }
    void setReleaseRate(quint16 v) { setField(&tBandPeaklimiter::releaseRate, v); }
    quint16 powerthreshold() const { return value().powerthreshold; }
    void setPowerthreshold(quint16 v) { setField(&tBandPeaklimiter::powerthreshold, v); }
    quint8 holdTime() const { return value().holdTime; }
    void setHoldTime(quint8 v) { setField(&tBandPeaklimiter::holdTime, v); }
    bool isActive() const { return value().flags & tBandPeaklimiter::ActiveFlag; }
    void setActive(bool on);
    bool isLookahead() const { return value().flags & tBandPeaklimiter::LookaheadFlag; }
    void setLookahead(bool on);
    // Slot i of the limiter's EQ block.
    char *rawBiquad(int i) const { return pointer<Lzk::tBiquad>(value().biquadPos, i); }
};

class BandRmslimiterBlock final : public Lzk::StructWrapperBase<tBandRmslimiter>
{
public:
    using StructWrapperBase::StructWrapperBase;

    void init(const AddressSchemer &schemer, quint8 limiter);

    quint16 timeconstant() const { return value().timeconstant; }
    void setTimeconstant(quint16 v) { setField(&tBandRmslimiter::timeconstant, v); }
    quint16 releaseRate() const { return value().releaseRate; }
    void setReleaseRate(quint16 v) { setField(&tBandRmslimiter::releaseRate, v); }
    quint16 powerthreshold() const { return value().powerthreshold; }
    void setPowerthreshold(quint16 v) { setField(&tBandRmslimiter::powerthreshold, v); }
    bool isActive() const { return value().flags & tBandRmslimiter::ActiveFlag; }
    void setActive(bool on);
    char *rawBiquad(int i) const { return pointer<Lzk::tBiquad>(value().biquadPos, i); }
};

class OutputBlock final : public Lzk::StructWrapperBase<tOutput>
{
public:
    using StructWrapperBase::StructWrapperBase;

    void init(const AddressSchemer &schemer, quint8 output);

    quint16 crcFir() const { return value().crcFir; }
    void setCrcFir(quint16 v) { setField(&tOutput::crcFir, v); }
    quint16 firLatency() const { return value().firLatency; }
    void setFirLatency(quint16 v) { setField(&tOutput::firLatency, v); }
    quint16 gain() const { return value().gain; }
    void setGain(quint16 v) { setField(&tOutput::gain, v); }
    quint32 delay() const { return value().delay; }
    void setDelay(quint32 v) { setField(&tOutput::delay, v); }
    quint16 impedance() const { return value().impedance; }
    void setImpedance(quint16 v) { setField(&tOutput::impedance, v); }
    quint16 firLength() const { return value().firLength; }
    bool isMute() const { return value().status & tOutput::MuteFlag; }
    void setMute(bool on);
    bool isPhaseInversion() const { return value().status & tOutput::PhaseInversionFlag; }
    void setPhaseInversion(bool on);

    char *rawSpeakerChannelMeta() const;
    char *rawBiquad(int i) const { return pointer<Lzk::tBiquad>(value().biquadPos, i); }
    char *rawFilter(int i) const { return pointer<Lzk::tFilter>(value().filterPos, i); }
    char *rawBandPeaklimiter(int i) const;
    BandPeaklimiterBlock bandPeaklimiter(int i) const;
    char *rawBandRmslimiter(int i) const;
    BandRmslimiterBlock bandRmslimiter(int i) const;

    // The stored (scrambled) coefficients, firLength of them, bit for bit.
    QList<float> fir() const;
    // Throws TreeExportFailure unless the list has exactly firLength coefficients, so that
    // nothing lands on the next output's coefficients.
    void setFir(const QList<float> &coefficients);
    // CRC-16 of the stored coefficient bytes.
    quint16 computeFirCrc() const;
};

class DeviceBlock final : public Lzk::StructWrapperBase<tDevice>
{
public:
    static constexpr int nameSize = 24;

    using StructWrapperBase::StructWrapperBase;

    void init(const AddressSchemer &schemer);

    quint8 samplerate() const { return value().samplerate; }
    void setSamplerate(quint8 v) { setField(&tDevice::samplerate, v); }
    bool isAutoPreDelay() const { return value().status & tDevice::AutoPreDelayFlag; }
    void setAutoPreDelay(bool on);
    int xoverType() const;
    // Keeps the low four bits.
    void setXoverType(int type);
    quint16 completeFirLength() const { return value().completeFirLength; }
    // Throws TreeImportFailure for a name outside the image or without its zero.
    QString name() const;
    // Throws TreeExportFailure for a name that leaves no room for the zero.
    void setName(const QString &name);

    char *rawSpeakerMeta() const;
    char *rawOutput(int i) const { return pointer<tOutput>(value().outputPos, i); }
    OutputBlock output(int i) const { return OutputBlock(rawOutput(i), pointerCorrection()); }
};

} // namespace DAXoverBin
