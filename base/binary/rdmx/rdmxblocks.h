#pragma once

#include "rdmxrecords.h"

#include <base/binary/dsprecords.h>
#include <base/binary/structwrapperbase.h>

#include <QList>
#include <QString>

namespace RdmxBin {

class AddressSchemer;

// Range-checked views of the records of an image. Every access checks that what it touches
// lies in the image ("pointer<T> out of bounds", "arrayPointer<T> out of bounds").

// A record whose biquads lie in an array at its biquadsPosition.
template <typename tX> class BiquadsBlock : public Lzk::StructWrapperBase<tX>
{
public:
    using Lzk::StructWrapperBase<tX>::StructWrapperBase;

    char *rawBiquad(int k) const
    {
        return this->template pointer<Lzk::tBiquad>(this->value().biquadsPosition, k);
    }
    Lzk::tBiquad biquad(int k) const { return Lzk::loadRecord<Lzk::tBiquad>(rawBiquad(k)); }
    void setBiquad(int k, const Lzk::tBiquad &r) { Lzk::storeRecord(rawBiquad(k), r); }

protected:
    template <typename F> void setStatusBit(F mask, bool on)
    {
        this->update([&](tX &r) { r.status = on ? F(r.status | mask) : F(r.status & ~mask); });
    }
};

class BandPeaklimiterBlock final : public BiquadsBlock<tBandPeaklimiter>
{
public:
    using BiquadsBlock::BiquadsBlock;

    void init(const AddressSchemer &schemer, int limiter);

    quint16 powerthreshold() const { return value().powerthreshold; }
    void setPowerthreshold(quint16 v) { setField(&tBandPeaklimiter::powerthreshold, v); }
    bool isActive() const { return value().status & Status::Active; }
    void setActive(bool on) { setStatusBit(Status::Active, on); }
    quint8 nBiquads() const { return value().nBiquads; }
};

class BandRmslimiterBlock final : public BiquadsBlock<tBandRmslimiter>
{
public:
    using BiquadsBlock::BiquadsBlock;

    void init(const AddressSchemer &schemer, int limiter);

    quint16 timeconstant() const { return value().timeconstant; }
    void setTimeconstant(quint16 v) { setField(&tBandRmslimiter::timeconstant, v); }
    quint16 releaseRate() const { return value().releaseRate; }
    void setReleaseRate(quint16 v) { setField(&tBandRmslimiter::releaseRate, v); }
    quint16 powerthreshold() const { return value().powerthreshold; }
    void setPowerthreshold(quint16 v) { setField(&tBandRmslimiter::powerthreshold, v); }
    bool isActive() const { return value().status & Status::Active; }
    void setActive(bool on) { setStatusBit(Status::Active, on); }
    quint8 nBiquads() const { return value().nBiquads; }
};

class InputBlock final : public BiquadsBlock<tInput>
{
public:
    using BiquadsBlock::BiquadsBlock;

    void init(const AddressSchemer &schemer);

    quint16 crcFir() const { return value().crcFir; }
    void setCrcFir(quint16 v) { setField(&tInput::crcFir, v); }
    quint16 gain() const { return value().gain; }
    void setGain(quint16 v) { setField(&tInput::gain, v); }
    quint16 delay() const { return value().delay; }
    void setDelay(quint16 v) { setField(&tInput::delay, v); }
    quint8 inputtype() const { return value().inputtype; }
    void setInputtype(quint8 v) { setField(&tInput::inputtype, v); }
    bool isMute() const { return value().status & Status::Mute; }
    void setMute(bool on) { setStatusBit(Status::Mute, on); }
    bool isPhaseInversion() const { return value().status & Status::PhaseInversion; }
    void setPhaseInversion(bool on) { setStatusBit(Status::PhaseInversion, on); }
    quint16 firLength() const { return value().firLength; }
    // The stored (scrambled) coefficients as bit patterns, firLength() of them.
    QList<float> fir() const;
    void setFir(const QList<float> &coefficients);
};

class OutputBlock final : public BiquadsBlock<tOutput>
{
public:
    using BiquadsBlock::BiquadsBlock;

    void init(const AddressSchemer &schemer, quint8 output);

    quint16 crcFir() const { return value().crcFir; }
    void setCrcFir(quint16 v) { setField(&tOutput::crcFir, v); }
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
    quint8 inputtype() const { return value().inputtype; }
    void setInputtype(quint8 v) { setField(&tOutput::inputtype, v); }
    bool isMute() const { return value().status & Status::Mute; }
    void setMute(bool on) { setStatusBit(Status::Mute, on); }
    bool isPhaseInversion() const { return value().status & Status::PhaseInversion; }
    void setPhaseInversion(bool on) { setStatusBit(Status::PhaseInversion, on); }
    bool isIgnoredbypowerlimiter() const { return value().status & Status::IgnoredByPowerlimiter; }
    void setIgnoredbypowerlimiter(bool on) { setStatusBit(Status::IgnoredByPowerlimiter, on); }
    quint16 firLength() const { return value().firLength; }
    QList<float> fir() const;
    void setFir(const QList<float> &coefficients);

    char *rawFilter(int k) const { return pointer<Lzk::tFilter>(value().filtersPosition, k); }
    Lzk::tFilter filter(int k) const { return Lzk::loadRecord<Lzk::tFilter>(rawFilter(k)); }
    void setFilter(int k, const Lzk::tFilter &r) { Lzk::storeRecord(rawFilter(k), r); }
    char *rawBandPeaklimiter(int j) const;
    BandPeaklimiterBlock bandPeaklimiter(int j) const;
    char *rawBandRmslimiter(int j) const;
    BandRmslimiterBlock bandRmslimiter(int j) const;
};

class DeviceBlock final : public Lzk::StructWrapperBase<tDevice>
{
public:
    using StructWrapperBase::StructWrapperBase;

    // Lays out a zero-filled image: every position, FIR length and band limiter count.
    void init(const AddressSchemer &schemer);

    quint16 analogGain() const { return value().analogGain; }
    void setAnalogGain(quint16 v) { setField(&tDevice::analogGain, v); }
    quint16 aesGain() const { return value().aesGain; }
    void setAesGain(quint16 v) { setField(&tDevice::aesGain, v); }
    quint16 ultimoGain() const { return value().ultimoGain; }
    void setUltimoGain(quint16 v) { setField(&tDevice::ultimoGain, v); }
    quint8 samplerate() const { return value().samplerate; }
    void setSamplerate(quint8 v) { setField(&tDevice::samplerate, v); }
    quint8 algorithmId() const { return value().algorithmId; }
    void setAlgorithmId(quint8 v) { setField(&tDevice::algorithmId, v); }
    quint8 algorithmVersion() const { return value().algorithmVersion; }
    void setAlgorithmVersion(quint8 v) { setField(&tDevice::algorithmVersion, v); }
    bool isFallbackToAnalog() const { return value().status & Status::FallbackToAnalog; }
    void setFallbackToAnalog(bool on);
    bool isFallbackToAes() const { return value().status & Status::FallbackToAes; }
    void setFallbackToAes(bool on);
    quint16 beamBlobLength() const { return value().beamBlobLength; }
    void setBeamBlobLength_(quint16 v) { setField(&tDevice::beamBlobLength, v); }
    quint16 completeFirLength() const { return value().completeFirLength; }

    // Text fields: a reader demands a zero inside the field ("Name misses 0 termination"); a
    // writer refuses a text that leaves no room for it (TreeExportFailure), so every image
    // written reads back.
    QString name() const;
    void setName(const QString &name);
    QString filtersetId() const;
    void setFiltersetId(const QString &id);
    // A field of length 0 holds the empty text.
    QString beamBlob() const;
    void setBeamBlob(const QString &blob);

    char *rawInput() const { return pointer<tInput>(value().inputPosition, 0); }
    InputBlock input() const { return InputBlock(rawInput(), pointerCorrection()); }
    char *rawOutput(int i) const { return pointer<tOutput>(value().outputsPosition, i); }
    OutputBlock output(int i) const { return OutputBlock(rawOutput(i), pointerCorrection()); }
    char *rawPowerlimiter() const;
    char *rawHardwareoutput(int i) const;
    char *rawComponentSpecMini() const;
    Lzk::tComponentSpecMini componentSpecMini() const;
    void setComponentSpecMini(const Lzk::tComponentSpecMini &r);
};

} // namespace RdmxBin
