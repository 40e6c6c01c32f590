#pragma once

#include "daglobalrecords.h"

#include <base/binary/dsprecords.h>
#include <base/binary/structwrapperbase.h>

#include <QString>

namespace DAGlobalBin {

class AddressSchemer;

// Views of the records of a DA global image. Each follows the positions stored in the image
// and checks every record and text against the image before use.

class InputBlock final : public Lzk::StructWrapperBase<tInput>
{
public:
    using StructWrapperBase::StructWrapperBase;

    void init(const AddressSchemer &schemer, quint8 input);

    quint16 gain() const { return value().gain; }
    void setGain(quint16 v) { setField(&tInput::gain, v); }
    quint32 delay192() const { return value().delay192; }
    void setDelay192(quint32 v) { setField(&tInput::delay192, v); }
    quint32 colour() const { return value().colour; }
    void setColour(quint32 v) { setField(&tInput::colour, v); }
    quint8 inputtype() const { return value().inputtype; }
    void setInputtype(quint8 v) { setField(&tInput::inputtype, v); }
    bool isValid() const { return value().status & tInput::ValidFlag; }
    void setValid(bool on) { setStatus(tInput::ValidFlag, on); }
    bool isMute() const { return value().status & tInput::MuteFlag; }
    void setMute(bool on) { setStatus(tInput::MuteFlag, on); }
    bool isBypassDelay() const { return value().status & tInput::BypassDelayFlag; }
    void setBypassDelay(bool on) { setStatus(tInput::BypassDelayFlag, on); }
    bool isBypassEq() const { return value().status & tInput::BypassEqFlag; }
    void setBypassEq(bool on) { setStatus(tInput::BypassEqFlag, on); }
    bool isPhaseInversion() const { return value().status & tInput::PhaseInversionFlag; }
    void setPhaseInversion(bool on) { setStatus(tInput::PhaseInversionFlag, on); }
    bool isInUse() const { return value().status & tInput::InUseFlag; }
    void setInUse(bool on) { setStatus(tInput::InUseFlag, on); }

    // Throws TreeImportFailure for a name outside the image or without its zero.
    QString name() const;
    // Throws TreeExportFailure for a name that leaves no room for the zero.
    void setName(const QString &name);
    char *rawSpeakerPresetRef() const;
    char *rawBiquad(int k) const { return pointer<Lzk::tBiquad>(value().biquadPos, k); }

private:
    void setStatus(quint16 flag, bool on);
};

class OutputBlock final : public Lzk::StructWrapperBase<tOutput>
{
public:
    using StructWrapperBase::StructWrapperBase;

    // The output record holds no positions.
    void init(const AddressSchemer &, quint8) {}

    quint8 inputRef() const { return value().inputRef; }
    void setInputRef(quint8 v) { setField(&tOutput::inputRef, v); }
    quint8 speakerComponentChannelId() const { return value().speakerComponentChannelId; }
    void setSpeakerComponentChannelId(quint8 v)
    {
        setField(&tOutput::speakerComponentChannelId, v);
    }
    quint8 ampRef() const { return value().ampRef; }
    void setAmpRef(quint8 v) { setField(&tOutput::ampRef, v); }
    quint8 ampChannel() const { return value().ampChannel; }
    void setAmpChannel(quint8 v) { setField(&tOutput::ampChannel, v); }
    bool isMute() const { return value().status & tOutput::MuteFlag; }
    void setMute(bool on);
};

class DeviceBlock final : public Lzk::StructWrapperBase<tDevice>
{
public:
    using StructWrapperBase::StructWrapperBase;

    void init(const AddressSchemer &schemer);

    quint16 analogGain() const { return value().analogGain; }
    void setAnalogGain(quint16 v) { setField(&tDevice::analogGain, v); }
    quint16 aesGain() const { return value().aesGain; }
    void setAesGain(quint16 v) { setField(&tDevice::aesGain, v); }
    quint16 ultimoGain() const { return value().ultimoGain; }
    void setUltimoGain(quint16 v) { setField(&tDevice::ultimoGain, v); }
    quint8 samplerate() const { return value().samplerate; }
    void setSamplerate(quint8 v) { setField(&tDevice::samplerate, v); }
    bool isFallbackToAnalog() const { return value().status & tDevice::FallbackToAnalogFlag; }
    void setFallbackToAnalog(bool on) { setStatus(tDevice::FallbackToAnalogFlag, on); }
    bool isFallbackToAes() const { return value().status & tDevice::FallbackToAesFlag; }
    void setFallbackToAes(bool on) { setStatus(tDevice::FallbackToAesFlag, on); }
    quint8 nAmps() const { return value().nAmps; }

    QString name() const;
    void setName(const QString &name);

    char *rawInput(int i) const { return pointer<tInput>(value().inputPos, i); }
    InputBlock input(int i) const { return InputBlock(rawInput(i), pointerCorrection()); }
    char *rawOutput(int i) const { return pointer<tOutput>(value().outputPos, i); }
    OutputBlock output(int i) const { return OutputBlock(rawOutput(i), pointerCorrection()); }
    char *rawAmp(int j) const { return pointer<Lzk::tAmp>(value().ampPos, j); }

private:
    void setStatus(quint16 flag, bool on);
};

} // namespace DAGlobalBin
