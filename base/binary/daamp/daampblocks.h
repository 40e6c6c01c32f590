#pragma once

#include "daamprecords.h"

#include <base/binary/structwrapperbase.h>

#include <QString>

namespace DAAmpBin {

class AddressSchemer;

// Views of the records of an amplifier-definition image. Each checks that its record lies in
// the image when made; positions read from records are checked again on every access, so a
// corrupted position fails with TreeImportFailure instead of being followed out of the image.

class PowerlimiterBlock final : public Lzk::StructWrapperBase<tPowerlimiter>
{
public:
    using StructWrapperBase::StructWrapperBase;

    quint16 timeconstant() const { return value().timeconstant; }
    void setTimeconstant(quint16 v) { setField(&tPowerlimiter::timeconstant, v); }
    quint16 powerthreshold() const { return value().powerthreshold; }
    void setPowerthreshold(quint16 v) { setField(&tPowerlimiter::powerthreshold, v); }
    quint8 shutDownTemperature() const { return value().shutDownTemperature; }
    void setShutDownTemperature(quint8 v) { setField(&tPowerlimiter::shutDownTemperature, v); }
    quint8 startTempLimTemperature() const { return value().startTempLimTemperature; }
    void setStartTempLimTemperature(quint8 v)
    {
        setField(&tPowerlimiter::startTempLimTemperature, v);
    }
    bool isActive() const { return value().status & tPowerlimiter::ActiveFlag; }
    void setActive(bool on) { setStatusBit(tPowerlimiter::ActiveFlag, on); }
    bool isTempMonActive() const { return value().status & tPowerlimiter::TempMonActiveFlag; }
    void setTempMonActive(bool on) { setStatusBit(tPowerlimiter::TempMonActiveFlag, on); }

private:
    void setStatusBit(quint16 mask, bool on);
};

class PowerSupplyBlock final : public Lzk::StructWrapperBase<tPowerSupply>
{
public:
    using StructWrapperBase::StructWrapperBase;

    void init(const AddressSchemer &schemer, quint8 supply);

    quint16 maxw() const { return value().maxw; }
    void setMaxw(quint16 v) { setField(&tPowerSupply::maxw, v); }
    char *rawPowerlimiter() const;
    PowerlimiterBlock powerlimiter() const;
};

class InputBlock final : public Lzk::StructWrapperBase<tInput>
{
public:
    using StructWrapperBase::StructWrapperBase;

    QString channelTag() const;
    // Throws TreeExportFailure for a tag of more than four Latin-1 bytes.
    void setChannelTag(const QString &tag);
    quint16 sensitivity() const { return value().sensitivity; }
    void setSensitivity(quint16 v) { setField(&tInput::sensitivity, v); }
    quint8 outputRef() const { return value().outputRef; }
    void setOutputRef(quint8 v) { setField(&tInput::outputRef, v); }
    quint8 powerSupplyRef() const { return value().powerSupplyRef; }
    void setPowerSupplyRef(quint8 v) { setField(&tInput::powerSupplyRef, v); }
    bool isValid() const { return value().status & tInput::ValidFlag; }
    void setValid(bool on) { setStatusBit(tInput::ValidFlag, on); }
    bool isPhaseInversion() const { return value().status & tInput::PhaseInversionFlag; }
    void setPhaseInversion(bool on) { setStatusBit(tInput::PhaseInversionFlag, on); }

private:
    void setStatusBit(quint16 mask, bool on);
};

class OutputBlock final : public Lzk::StructWrapperBase<tOutput>
{
public:
    using StructWrapperBase::StructWrapperBase;

    void init(const AddressSchemer &schemer, int globalOutput);

    QString channelTag() const;
    // Throws TreeExportFailure for a tag of more than four Latin-1 bytes.
    void setChannelTag(const QString &tag);
    quint16 maxVPeak() const { return value().maxVPeak; }
    void setMaxVPeak(quint16 v) { setField(&tOutput::maxVPeak, v); }
    quint16 maxAPeak() const { return value().maxAPeak; }
    void setMaxAPeak(quint16 v) { setField(&tOutput::maxAPeak, v); }
    quint16 extgain() const { return value().extgain; }
    void setExtgain(quint16 v) { setField(&tOutput::extgain, v); }
    bool isValid() const { return value().status & tOutput::ValidFlag; }
    void setValid(bool on);
    // Characteristic k of this output; throws TreeImportFailure outside the image.
    char *rawPowerCharacteristic(int k) const;
    Lzk::tPowerCharacteristic powerCharacteristic(int k) const;
    void setPowerCharacteristic(int k, const Lzk::tPowerCharacteristic &record);
};

class OperationModeBlock final : public Lzk::StructWrapperBase<tOperationMode>
{
public:
    using StructWrapperBase::StructWrapperBase;

    void init(const AddressSchemer &schemer, quint8 mode);

    // Throws TreeImportFailure without a zero inside the 16 bytes.
    QString ampModeId() const;
    // Throws TreeExportFailure for a text that leaves no room for the terminating zero.
    void setAmpModeId(const QString &id);
    char *rawInput(int i) const;
    InputBlock input(int i) const;
    char *rawOutput(int i) const;
    OutputBlock output(int i) const;
};

class DeviceBlock final : public Lzk::StructWrapperBase<tDevice>
{
public:
    using StructWrapperBase::StructWrapperBase;

    // Writes every position of a new image.
    void init(const AddressSchemer &schemer);

    // Readers throw TreeImportFailure without a zero inside the field; writers throw
    // TreeExportFailure for a text that leaves no room for it.
    QString name() const;
    void setName(const QString &name);
    QString ampId() const;
    void setAmpId(const QString &id);
    char *rawOperationMode(int m) const;
    OperationModeBlock operationMode(int m) const;
    char *rawPowerSupply(int p) const;
    PowerSupplyBlock powerSupply(int p) const;
};

} // namespace DAAmpBin
