#include "zprblocks.h"

#include "zpraddressschemer.h"

#include <base/binary/binaryerrors.h>
#include <base/binary/itemfields.h>
#include <base/binary/textfields.h>

#include <bit>

namespace ZprBin {

using Lzk::Bin::withFlag;

void BandPeaklimiterBlock::init(const AddressSchemer &schemer, quint8 k)
{
    setField(&tBandPeaklimiter::biquadPosition, schemer.posBandPeaklimiterBiquadBlock(k));
}

void BandPeaklimiterBlock::setActive(bool on)
{
    update([&](tBandPeaklimiter &r) {
        r.flags = withFlag(r.flags, tBandPeaklimiter::ActiveFlag, on);
    });
}

void BandPeaklimiterBlock::setLookahead(bool on)
{
    update([&](tBandPeaklimiter &r) {
        r.flags = withFlag(r.flags, tBandPeaklimiter::LookaheadFlag, on);
    });
}

char *BandPeaklimiterBlock::rawBiquad() const
{
    return pointer<Lzk::tBiquad>(value().biquadPosition, 0);
}

void BandRmslimiterBlock::init(const AddressSchemer &schemer, quint8 k)
{
    setField(&tBandRmslimiter::biquadPosition, schemer.posBandRmslimiterBiquadBlock(k));
}

void BandRmslimiterBlock::setActive(bool on)
{
    update(
        [&](tBandRmslimiter &r) { r.flags = withFlag(r.flags, tBandRmslimiter::ActiveFlag, on); });
}

char *BandRmslimiterBlock::rawBiquad() const
{
    return pointer<Lzk::tBiquad>(value().biquadPosition, 0);
}

void InputBlock::init(const AddressSchemer &schemer, quint8 input)
{
    setField(&tInput::biquadsPosition, schemer.posInputBiquadBlock(input));
}

void InputBlock::setMute(bool on)
{
    update([&](tInput &r) { r.status = withFlag(r.status, tInput::MuteFlag, on); });
}

void InputBlock::setPhaseInversion(bool on)
{
    update([&](tInput &r) { r.status = withFlag(r.status, tInput::PhaseInversionFlag, on); });
}

char *InputBlock::rawBiquad(int i) const
{
    return pointer<Lzk::tBiquad>(value().biquadsPosition, i);
}

void OutputBlock::init(const AddressSchemer &schemer, quint8 output)
{
    update([&](tOutput &r) {
        r.biquadsPosition = schemer.posOutputBiquadBlock(output);
        r.filtersPosition = schemer.posOutputFilterBlock(output);
        r.crossoverFirPosition = schemer.posOutputCrossoverFirBlock(output);
        r.bandPeaklimitersPosition = schemer.posOutputBandPeaklimiterBlock(output);
        r.bandRmslimitersPosition = schemer.posOutputBandRmslimiterBlock(output);
        r.firPosition = schemer.posOutputFirBlock(output);
        r.firLength = schemer.outputFirLength(output);
    });
    for (quint8 j = 0; j < schemer.nPeakLimiters(); ++j)
        bandPeaklimiter(j).init(schemer, quint8(schemer.nPeakLimiters() * output + j));
    for (quint8 j = 0; j < schemer.nRmsLimiters(); ++j)
        bandRmslimiter(j).init(schemer, quint8(schemer.nRmsLimiters() * output + j));
}

void OutputBlock::setLimiterType(int type)
{
    update([&](tOutput &r) {
        r.status |= quint16((quint8(type) << tOutput::LimiterTypeShift) & tOutput::LimiterTypeMask);
    });
}

void OutputBlock::setStatus(quint16 flag, bool on)
{
    update([&](tOutput &r) { r.status = withFlag(r.status, flag, on); });
}

char *OutputBlock::rawBiquad(int i) const
{
    return pointer<Lzk::tBiquad>(value().biquadsPosition, i);
}

char *OutputBlock::rawFilter(int i) const
{
    return pointer<Lzk::tFilter>(value().filtersPosition, i);
}

char *OutputBlock::rawCrossoverFir() const
{
    return pointer<Lzk::tCrossoverFir>(value().crossoverFirPosition, 0);
}

Lzk::tCrossoverFir OutputBlock::crossoverFir() const
{
    return Lzk::loadRecord<Lzk::tCrossoverFir>(rawCrossoverFir());
}

void OutputBlock::setCrossoverFir(const Lzk::tCrossoverFir &record)
{
    Lzk::storeRecord(rawCrossoverFir(), record);
}

char *OutputBlock::rawBandPeaklimiter(int j) const
{
    return pointer<tBandPeaklimiter>(value().bandPeaklimitersPosition, j);
}

BandPeaklimiterBlock OutputBlock::bandPeaklimiter(int j) const
{
    return BandPeaklimiterBlock(rawBandPeaklimiter(j), pointerCorrection());
}

char *OutputBlock::rawBandRmslimiter(int j) const
{
    return pointer<tBandRmslimiter>(value().bandRmslimitersPosition, j);
}

BandRmslimiterBlock OutputBlock::bandRmslimiter(int j) const
{
    return BandRmslimiterBlock(rawBandRmslimiter(j), pointerCorrection());
}

QList<float> OutputBlock::fir() const
{
    const tOutput record = value();
    QList<float> coefficients;
    if (record.firLength == 0)
        return coefficients;
    const char *p = arrayPointer<float>(record.firPosition, record.firLength);
    coefficients.resize(record.firLength);
    // Loaded as bit patterns: a scrambled value may look like a signalling NaN.
    for (int i = 0; i < record.firLength; ++i)
        coefficients[i] = std::bit_cast<float>(Lzk::loadLe<quint32>(p + 4 * i));
    return coefficients;
}

void OutputBlock::setFir(const QList<float> &coefficients)
{
    if (coefficients.isEmpty())
        return;
    char *p = arrayPointer<float>(value().firPosition, int(coefficients.size()));
    for (qsizetype i = 0; i < coefficients.size(); ++i)
        Lzk::storeLe<quint32>(p + 4 * i, std::bit_cast<quint32>(coefficients.at(i)));
}

void DeviceBlock::init(const AddressSchemer &schemer)
{
    update([&](tDevice &r) {
        r.inputsPosition = schemer.posInputBlock();
        r.outputsPosition = schemer.posOutputBlock();
        r.powerlimiterPosition = schemer.posPowerlimiterBlock();
        r.hardwareoutputsPosition = schemer.posDeviceHardwareoutputBlock();
        r.namePosition = schemer.posNameBlock();
        r.firPosition = schemer.posFirArea();
        r.completeFirLength = schemer.completeFirLength();
    });
    for (quint8 i = 0; i < schemer.nInputs(); ++i)
        input(i).init(schemer, i);
    for (quint8 o = 0; o < schemer.nOutputs(); ++o)
        output(o).init(schemer, o);
}

void DeviceBlock::setStereoLink(int n, bool on)
{
    update(
        [&](tDevice &r) { r.stereoLinks = withFlag<quint8>(r.stereoLinks, quint8(1u << n), on); });
}

void DeviceBlock::setXoverType(int type)
{
    update([&](tDevice &r) {
        r.status |= quint16((type << tDevice::XoverTypeShift) & tDevice::XoverTypeMask);
    });
}

void DeviceBlock::setStatus(quint16 flag, bool on)
{
    update([&](tDevice &r) { r.status = withFlag(r.status, flag, on); });
}

QString DeviceBlock::name() const
{
    return Lzk::Bin::readTextAt(*this, value().namePosition, int(nameSize));
}

void DeviceBlock::setName(const QString &name)
{
    Lzk::Bin::writeTextAt(*this, value().namePosition, int(nameSize), name, u"name");
}

char *DeviceBlock::rawInput(int i) const
{
    return pointer<tInput>(value().inputsPosition, i);
}

char *DeviceBlock::rawOutput(int o) const
{
    return pointer<tOutput>(value().outputsPosition, o);
}

char *DeviceBlock::rawPowerlimiter() const
{
    return pointer<Lzk::tPowerlimiter>(value().powerlimiterPosition, 0);
}

char *DeviceBlock::rawHardwareoutput(int i) const
{
    return pointer<Lzk::tHardwareoutput>(value().hardwareoutputsPosition, i);
}

Lzk::tHardwareoutput DeviceBlock::hardwareoutput(int i) const
{
    return Lzk::loadRecord<Lzk::tHardwareoutput>(rawHardwareoutput(i));
}

void DeviceBlock::setHardwareoutput(int i, const Lzk::tHardwareoutput &record)
{
    Lzk::storeRecord(rawHardwareoutput(i), record);
}

} // namespace ZprBin
