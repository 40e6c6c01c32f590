#pragma once

#include "jxrecords.h"

#include <base/binary/dsprecords.h>
#include <base/binary/structwrapperbase.h>

#include <QList>
#include <QString>

namespace JxBin {

class AddressSchemer;

// Throw TreeExportFailure when a text leaves no room for its terminating zero in a field of
// `size` bytes, or a coefficient list is longer than its area.
void checkTextFits(const QString &text, int size, const QString &item);
void checkFirFits(qsizetype nCoefficients, int areaSize);

// Views of the records of a JX image. A view checks that its whole record lies in the image;
// every position it follows is checked the same way before a byte is touched, so a damaged
// image ends in TreeImportFailure. Writers of text and coefficient lists check the whole list
// against its field first and refuse what does not fit with TreeExportFailure.

class InputBlock final : public Lzk::StructWrapperBase<tInput>
{
public:
    using StructWrapperBase::StructWrapperBase;

    void init(const AddressSchemer &schemer, quint8 input);

    quint16 gain() const { return value().gain; }
    void setGain(quint16 v) { setField(&tInput::gain, v); }
    quint16 delay() const { return value().delay; }
    void setDelay(quint16 v) { setField(&tInput::delay, v); }
    quint16 pilotFrequency() const { return value().pilotFrequency; }
    void setPilotFrequency(quint16 v) { setField(&tInput::pilotFrequency, v); }
    quint8 pilotThreshold() const { return value().pilotThreshold; }
    void setPilotThreshold(quint8 v) { setField(&tInput::pilotThreshold, v); }
    quint16 status() const { return value().status; }
    void setStatusFlag(quint16 flag, bool on);

    // All 1024 coefficients of the area.
    QList<float> fir() const;
    // Refuses a list longer than the area.
    void setFir(const QList<float> &coefficients);

    char *rawBiquad(int i) const { return pointer<Lzk::tBiquad>(value().biquadPos, i); }
    char *limiter(int i) const { return pointer<Lzk::tLimiter>(value().limiterPos, i); }
};

class OutputBlock final : public Lzk::StructWrapperBase<tOutput>
{
public:
    using StructWrapperBase::StructWrapperBase;

    void init(const AddressSchemer &schemer, quint8 output);

    quint16 gain() const { return value().gain; }
    void setGain(quint16 v) { setField(&tOutput::gain, v); }
    quint16 delay() const { return value().delay; }
    void setDelay(quint16 v) { setField(&tOutput::delay, v); }
    quint16 extGain() const { return value().extGain; }
    void setExtGain(quint16 v) { setField(&tOutput::extGain, v); }
    quint16 maxV() const { return value().maxV; }
    void setMaxV(quint16 v) { setField(&tOutput::maxV, v); }
    quint16 impedance() const { return value().impedance; }
    void setImpedance(quint16 v) { setField(&tOutput::impedance, v); }
    quint16 maxW() const { return value().maxW; }
    void setMaxW(quint16 v) { setField(&tOutput::maxW, v); }
    quint8 groupNo() const { return value().groupNo; }
    void setGroupNo(quint8 v) { setField(&tOutput::groupNo, v); }
    quint16 status() const { return value().status; }
    void setStatusFlag(quint16 flag, bool on);

    QString name() const;
    void setName(const QString &name);
    // All 512 coefficients of the area.
    QList<float> fir() const;
    // Refuses a list longer than the area.
    void setFir(const QList<float> &coefficients);

    char *rawBiquad(int i) const { return pointer<Lzk::tBiquad>(value().biquadPos, i); }
    char *rawBandLimiter(int i) const
    {
        return pointer<Lzk::tBandLimiter>(value().bandLimiterPos, i);
    }
    Lzk::BandLimiterBlock bandLimiter(int i) const
    {
        return Lzk::BandLimiterBlock(rawBandLimiter(i), pointerCorrection());
    }
};

class DeviceBlock final : public Lzk::StructWrapperBase<tDeviceSetup>
{
public:
    using StructWrapperBase::StructWrapperBase;

    // Positions and counts of a new image, then every input and output record.
    void init(const AddressSchemer &schemer);

    quint8 sampleRate() const { return value().sampleRate; }
    void setSampleRate(quint8 v) { setField(&tDeviceSetup::sampleRate, v); }
    quint8 algorithmId() const { return value().algorithmId; }
    void setAlgorithmId(quint8 v) { setField(&tDeviceSetup::algorithmId, v); }
    quint8 algorithmVersion() const { return value().algorithmVersion; }
    void setAlgorithmVersion(quint8 v) { setField(&tDeviceSetup::algorithmVersion, v); }
    quint8 slsType() const { return value().slsType; }
    void setSlsType(quint8 v) { setField(&tDeviceSetup::slsType, v); }
    quint8 nBeams() const { return value().nBeams; }
    quint8 nHardwareInputs() const { return value().nHardwareInputs; }
    quint8 nBiquadsBandLimiterOutput() const { return value().nBiquadsBandLimiterOutput; }

    quint16 mountAngle(int i) const;
    void setMountAngle(int i, quint16 v);
    QString name() const;
    // Refuses a name that leaves no room for its terminating zero.
    void setName(const QString &name);
    QString beamBlob() const;
    // Refuses a text that leaves no room for its terminating zero.
    void setBeamBlob(const QString &text);

    InputBlock input(int i) const { return InputBlock(rawInput(i), pointerCorrection()); }
    OutputBlock output(int i) const { return OutputBlock(rawOutput(i), pointerCorrection()); }
    char *rawInput(int i) const { return pointer<tInput>(value().inputPos, i); }
    char *rawOutput(int i) const { return pointer<tOutput>(value().outputPos, i); }
    char *beamParameter(int i) const { return pointer<Lzk::tBeamParameter>(value().beamPos, i); }
    char *hardwareInput(int i) const
    {
        return pointer<Lzk::tHardwareInput>(value().hardwareInputPos, i);
    }
    char *rawLimiter() const { return pointer<Lzk::tLimiter>(value().limiterPos, 0); }
};

} // namespace JxBin
