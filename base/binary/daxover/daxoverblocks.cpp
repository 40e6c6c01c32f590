#include "daxoverblocks.h"

#include "daxoveraddressschemer.h"

#include <base/binary/binaryerrors.h>
#include <base/binary/itemfields.h>
#include <base/binary/partialcrc.h>
#include <base/binary/textfields.h>

namespace DAXoverBin {

using Lzk::Bin::withFlag;

void BandPeaklimiterBlock::init(const AddressSchemer &schemer, quint8 limiter)
{
    setField(&tBandPeaklimiter::biquadPos, schemer.posBandPeaklimiterBiquadBlock(limiter));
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

void BandRmslimiterBlock::init(const AddressSchemer &schemer, quint8 limiter)
{
    setField(&tBandRmslimiter::biquadPos, schemer.posBandRmslimiterBiquadBlock(limiter));
}

void BandRmslimiterBlock::setActive(bool on)
{
    update(
        [&](tBandRmslimiter &r) { r.flags = withFlag(r.flags, tBandRmslimiter::ActiveFlag, on); });
}

void OutputBlock::init(const AddressSchemer &schemer, quint8 output)
{
    update([&](tOutput &r) {
        r.speakerChannelMetaPos = schemer.posOutputSpeakerChannelMetaBlock(output);
        r.biquadPos = schemer.posOutputBiquadBlock(output);
        r.filterPos = schemer.posOutputFilterBlock(output);
        r.bandPeaklimiterPos = schemer.posOutputBandPeaklimiterBlock(output);
        r.bandRmslimiterPos = schemer.posOutputBandRmslimiterBlock(output);
        r.firPos = schemer.posOutputFirBlock(output);
        r.firLength = schemer.outputFirLength(output);
    });
    for (int j = 0; j < schemer.nPeak(); ++j)
        bandPeaklimiter(j).init(schemer, quint8(schemer.nPeak() * output + j));
    for (int j = 0; j < schemer.nRms(); ++j)
        bandRmslimiter(j).init(schemer, quint8(schemer.nRms() * output + j));
}

void OutputBlock::setMute(bool on)
{
    update([&](tOutput &r) { r.status = withFlag(r.status, tOutput::MuteFlag, on); });
}

void OutputBlock::setPhaseInversion(bool on)
{
    update([&](tOutput &r) { r.status = withFlag(r.status, tOutput::PhaseInversionFlag, on); });
}

char *OutputBlock::rawSpeakerChannelMeta() const
{
    return pointer<Lzk::tSpeakerChannelMeta>(value().speakerChannelMetaPos, 0);
}

char *OutputBlock::rawBandPeaklimiter(int i) const
{
    return pointer<tBandPeaklimiter>(value().bandPeaklimiterPos, i);
}

BandPeaklimiterBlock OutputBlock::bandPeaklimiter(int i) const
{
    return BandPeaklimiterBlock(rawBandPeaklimiter(i), pointerCorrection());
}

char *OutputBlock::rawBandRmslimiter(int i) const
{
    return pointer<tBandRmslimiter>(value().bandRmslimiterPos, i);
}

BandRmslimiterBlock OutputBlock::bandRmslimiter(int i) const
{
    return BandRmslimiterBlock(rawBandRmslimiter(i), pointerCorrection());
}

QList<float> OutputBlock::fir() const
{
    const tOutput r = value();
    const char *p = arrayPointer<float>(r.firPos, r.firLength);
    QList<float> coefficients;
    coefficients.reserve(r.firLength);
    for (int i = 0; i < r.firLength; ++i)
        coefficients.append(Lzk::loadLe<float>(p + i * qsizetype(sizeof(float))));
    return coefficients;
}

void OutputBlock::setFir(const QList<float> &coefficients)
{
    const tOutput r = value();
    if (coefficients.size() != r.firLength)
        throw Lzk::TreeExportFailure(
            QStringLiteral("FIR of %1 coefficients does not fit the %2 laid out for it")
                .arg(coefficients.size())
                .arg(r.firLength));
    char *p = arrayPointer<float>(r.firPos, r.firLength);
    for (const float c : coefficients) {
        Lzk::storeLe(p, c);
        p += sizeof(float);
    }
}

quint16 OutputBlock::computeFirCrc() const
{
    const tOutput r = value();
    const qsizetype bytes = qsizetype(sizeof(float)) * r.firLength;
    return Lzk::crc16CcittFalse(QByteArrayView(arrayPointer<float>(r.firPos, r.firLength), bytes));
}

void DeviceBlock::init(const AddressSchemer &schemer)
{
    update([&](tDevice &r) {
        r.speakerMetaPos = schemer.posSpeakerMetaBlock();
        r.outputPos = schemer.posOutputBlock();
    });
    for (int i = 0; i < schemer.nOutputs(); ++i)
        output(i).init(schemer, quint8(i));
    update([&](tDevice &r) {
        r.namePos = schemer.posNameBlock();
        r.completeFirPos = schemer.posCompleteFirBlock();
        r.completeFirLength = schemer.completeFirLength();
    });
}

void DeviceBlock::setAutoPreDelay(bool on)
{
    update([&](tDevice &r) { r.status = withFlag(r.status, tDevice::AutoPreDelayFlag, on); });
}

int DeviceBlock::xoverType() const
{
    return (value().status & tDevice::XoverTypeMask) >> tDevice::XoverTypeShift;
}

void DeviceBlock::setXoverType(int type)
{
    update([&](tDevice &r) {
        r.status = quint16((r.status & ~tDevice::XoverTypeMask)
                           | ((type << tDevice::XoverTypeShift) & tDevice::XoverTypeMask));
    });
}

QString DeviceBlock::name() const
{
    return Lzk::Bin::readTextAt(*this, value().namePos, nameSize);
}

void DeviceBlock::setName(const QString &name)
{
    Lzk::Bin::writeTextAt(*this, value().namePos, nameSize, name, u"name");
}

char *DeviceBlock::rawSpeakerMeta() const
{
    return pointer<Lzk::tSpeakerMeta>(value().speakerMetaPos, 0);
}

} // namespace DAXoverBin
