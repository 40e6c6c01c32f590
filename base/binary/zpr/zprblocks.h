#pragma once

#include "zprrecords.h"

#include <base/binary/dsprecords.h>
#include <base/binary/structwrapperbase.h>

#include <QList>
#include <QString>

namespace ZprBin {

class AddressSchemer;

// Views of the records of a ZPR image. Each is constructed over a record inside an image and
// checks that the whole record lies in it; the positions a record holds are resolved with the
// same check, so a damaged image ends in TreeImportFailure, never in a stray access.

class BandPeaklimiterBlock final : public Lzk::StructWrapperBase<tBandPeaklimiter>
{
public:
    using StructWrapperBase::StructWrapperBase;

    void init(const AddressSchemer &schemer, quint8 k);

    quint16 attackRate() const { return value().attackRate; }
    void setAttackRate(quint16 v) { setField(&tBandPeaklimiter::attackRate, v); }
    quint16 releaseRate() const { return value().releaseRate; }
    void setReleaseRate(quint16 v) { setField(&tBandPeaklimiter::releaseRate, v); }
    quint16 powerthreshold() const { return value().powerthreshold; }
    void setPowerthreshold(quint16 v) { setField(&tBandPeaklimiter::powerthreshold, v); }
    bool isActive() const { return value().flags & tBandPeaklimiter::ActiveFlag; }
    void setActive(bool on);
    bool isLookahead() const { return value().flags & tBandPeaklimiter::LookaheadFlag; }
    void setLookahead(bool on);
    // The limiter's one biquad.
    char *rawBiquad() const;
};

class BandRmslimiterBlock final : public Lzk::StructWrapperBase<tBandRmslimiter>
{
public:
    using StructWrapperBase::StructWrapperBase;

    void init(const AddressSchemer &schemer, quint8 k);

    quint16 timeconstant() const { return value().timeconstant; }
    void setTimeconstant(quint16 v) { setField(&tBandRmslimiter::timeconstant, v); }
    quint16 releaseRate() const { return value().releaseRate; }
    void setReleaseRate(quint16 v) { setField(&tBandRmslimiter::releaseRate, v); }
    quint16 powerthreshold() const { return value().powerthreshold; }
    void setPowerthreshold(quint16 v) { setField(&tBandRmslimiter::powerthreshold, v); }
    bool isActive() const { return value().flags & tBandRmslimiter::ActiveFlag; }
    void setActive(bool on);
    char *rawBiquad() const;
};

class InputBlock final : public Lzk::StructWrapperBase<tInput>
{
public:
    using StructWrapperBase::StructWrapperBase;

    void init(const AddressSchemer &schemer, quint8 input);

    quint16 gain() const { return value().gain; }
    void setGain(quint16 v) { setField(&tInput::gain, v); }
    quint16 delay() const { return value().delay; }
    void setDelay(quint16 v) { setField(&tInput::delay, v); }
    quint8 inputtype() const { return value().inputtype; }
    void setInputtype(quint8 v) { setField(&tInput::inputtype, v); }
    bool isMute() const { return value().status & tInput::MuteFlag; }
    void setMute(bool on);
    bool isPhaseInversion() const { return value().status & tInput::PhaseInversionFlag; }
    void setPhaseInversion(bool on);

    char *rawBiquad(int i) const;
    Lzk::tBiquad biquad(int i) const { return Lzk::loadRecord<Lzk::tBiquad>(rawBiquad(i)); }
    void setBiquad(int i, const Lzk::tBiquad &b) { Lzk::storeRecord(rawBiquad(i), b); }
};

class OutputBlock final : public Lzk::StructWrapperBase<tOutput>
{
public:
    using StructWrapperBase::StructWrapperBase;

    void init(const AddressSchemer &schemer, quint8 output);

    quint16 crcFir() const { return value().crcFir; }
    void setCrcFir(quint16 v) { setField(&tOutput::crcFir, v); }
    quint16 postFirDelay() const { return value().postFirDelay; }
    void setPostFirDelay(quint16 v) { setField(&tOutput::postFirDelay, v); }
    quint16 measurementId() const { return value().measurementId; }
    void setMeasurementId(quint16 v) { setField(&tOutput::measurementId, v); }
    quint16 gain() const { return value().gain; }
    void setGain(quint16 v) { setField(&tOutput::gain, v); }
    quint16 delay() const { return value().delay; }
    void setDelay(quint16 v) { setField(&tOutput::delay, v); }
    quint16 impedance() const { return value().impedance; }
    void setImpedance(quint16 v) { setField(&tOutput::impedance, v); }
    quint16 maxv() const { return value().maxv; }
    void setMaxv(quint16 v) { setField(&tOutput::maxv, v); }
    quint16 maxw() const { return value().maxw; }
    void setMaxw(quint16 v) { setField(&tOutput::maxw, v); }
    quint16 extgain() const { return value().extgain; }
    void setExtgain(quint16 v) { setField(&tOutput::extgain, v); }
    quint16 firLength() const { return value().firLength; }
    quint8 inputtype() const { return value().inputtype; }
    void setInputtype(quint8 v) { setField(&tOutput::inputtype, v); }

    bool isActive() const { return hasStatus(tOutput::ActiveFlag); }
    void setActive(bool on) { setStatus(tOutput::ActiveFlag, on); }
    bool isMute() const { return hasStatus(tOutput::MuteFlag); }
    void setMute(bool on) { setStatus(tOutput::MuteFlag, on); }
    bool isPhaseInversion() const { return hasStatus(tOutput::PhaseInversionFlag); }
    void setPhaseInversion(bool on) { setStatus(tOutput::PhaseInversionFlag, on); }
    bool isIgnoredbypowerlimiter() const { return hasStatus(tOutput::IgnoredByPowerlimiterFlag); }
    void setIgnoredbypowerlimiter(bool on) { setStatus(tOutput::IgnoredByPowerlimiterFlag, on); }
    int limiterType() const
    {
        return (value().status & tOutput::LimiterTypeMask) >> tOutput::LimiterTypeShift;
    }
    // ORs into the field, which a fresh image holds at zero.
    void setLimiterType(int type);
    bool isIsSpecial() const { return hasStatus(tOutput::IsSpecialFlag); }
    void setIsSpecial(bool on) { setStatus(tOutput::IsSpecialFlag, on); }
    bool isLimiterConfigurable() const { return hasStatus(tOutput::LimiterConfigurableFlag); }
    void setLimiterConfigurable(bool on) { setStatus(tOutput::LimiterConfigurableFlag, on); }
    bool isUserAmp() const { return hasStatus(tOutput::UserAmpFlag); }
    void setIsUserAmp(bool on) { setStatus(tOutput::UserAmpFlag, on); }

    char *rawBiquad(int i) const;
    Lzk::tBiquad biquad(int i) const { return Lzk::loadRecord<Lzk::tBiquad>(rawBiquad(i)); }
    void setBiquad(int i, const Lzk::tBiquad &b) { Lzk::storeRecord(rawBiquad(i), b); }
    char *rawFilter(int i) const;
    Lzk::tFilter filter(int i) const { return Lzk::loadRecord<Lzk::tFilter>(rawFilter(i)); }
    void setFilter(int i, const Lzk::tFilter &f) { Lzk::storeRecord(rawFilter(i), f); }
    char *rawCrossoverFir() const;
    Lzk::tCrossoverFir crossoverFir() const;
    void setCrossoverFir(const Lzk::tCrossoverFir &record);
    char *rawBandPeaklimiter(int j) const;
    BandPeaklimiterBlock bandPeaklimiter(int j) const;
    char *rawBandRmslimiter(int j) const;
    BandRmslimiterBlock bandRmslimiter(int j) const;

    // The stored (scrambled) coefficients, their bit patterns untouched.
    QList<float> fir() const;
    // Writes the list from the FIR position on; the caller passes the output's FIR length.
    void setFir(const QList<float> &coefficients);

private:
    bool hasStatus(quint16 flag) const { return value().status & flag; }
    void setStatus(quint16 flag, bool on);
};

class DeviceBlock final : public Lzk::StructWrapperBase<tDevice>
{
public:
    using StructWrapperBase::StructWrapperBase;

    // Lays out the positions of a fresh image.
    void init(const AddressSchemer &schemer);

    quint16 gain() const { return value().gain; }
    void setGain(quint16 v) { setField(&tDevice::gain, v); }
    quint16 analogGain() const { return value().analogGain; }
    void setAnalogGain(quint16 v) { setField(&tDevice::analogGain, v); }
    quint16 aesGain() const { return value().aesGain; }
    void setAesGain(quint16 v) { setField(&tDevice::aesGain, v); }
    quint16 ultimoGain() const { return value().ultimoGain; }
    void setUltimoGain(quint16 v) { setField(&tDevice::ultimoGain, v); }
    quint16 completeFirLength() const { return value().completeFirLength; }
    quint8 samplerate() const { return value().samplerate; }
    void setSamplerate(quint8 v) { setField(&tDevice::samplerate, v); }
    bool stereoLink(int n) const { return (value().stereoLinks >> n) & 1; }
    void setStereoLink(int n, bool on);

    bool isAutoPreDelay() const { return hasStatus(tDevice::AutoPreDelayFlag); }
    void setAutoPreDelay(bool on) { setStatus(tDevice::AutoPreDelayFlag, on); }
    int xoverType() const
    {
        return (value().status & tDevice::XoverTypeMask) >> tDevice::XoverTypeShift;
    }
    // ORs into the field, which a fresh image holds at zero.
    void setXoverType(int type);
    bool isFallbackToAnalog() const { return hasStatus(tDevice::FallbackToAnalogFlag); }
    void setFallbackToAnalog(bool on) { setStatus(tDevice::FallbackToAnalogFlag, on); }
    bool isFallbackToAes() const { return hasStatus(tDevice::FallbackToAesFlag); }
    void setFallbackToAes(bool on) { setStatus(tDevice::FallbackToAesFlag, on); }

    // Throws TreeImportFailure without a terminating zero in the field.
    QString name() const;
    // Throws TreeExportFailure for a name that leaves no room for the terminator, before
    // anything is written.
    void setName(const QString &name);

    char *rawInput(int i) const;
    InputBlock input(int i) const { return InputBlock(rawInput(i), pointerCorrection()); }
    char *rawOutput(int o) const;
    OutputBlock output(int o) const { return OutputBlock(rawOutput(o), pointerCorrection()); }
    char *rawPowerlimiter() const;
    char *rawHardwareoutput(int i) const;
    Lzk::tHardwareoutput hardwareoutput(int i) const;
    void setHardwareoutput(int i, const Lzk::tHardwareoutput &record);

private:
    bool hasStatus(quint16 flag) const { return value().status & flag; }
    void setStatus(quint16 flag, bool on);
};

} // namespace ZprBin
