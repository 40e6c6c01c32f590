#pragma once

#include <base/binary/abstractaddressschemer.h>

#include <QList>

namespace Lzk {
class PresetDescription;
}

namespace DAXoverBin {

// Where every block of a DA crossover image lies: header, device record, outputs, speaker
// metadata, channel metadata, name, then per output its biquads, filters and band limiters,
// the band limiters' biquads, and last the FIR coefficients of all outputs.
class AddressSchemer final : public Lzk::AbstractAddressSchemer
{
public:
    static constexpr quint8 biquadsPerOutput = 32;
    static constexpr int biquadsPerBandLimiter = 4;
    // The 16-bit length fields bound the coefficients of one output and of all together.
    static constexpr int maxCompleteFirLength = 0xFFFF;

    // One FIR length per output, in output order. Throws TreeExportFailure for more than 255
    // outputs or FIR lengths that add up beyond maxCompleteFirLength.
    AddressSchemer(const Lzk::PresetDescription &description, const QList<quint16> &firLengths);

    quint8 nInputs() const override { return 0; }
    quint8 nOutputs() const override { return m_nOutputs; }
    quint8 reservedCount() const override { return 0; }
    quint8 nHardwareoutputs() const override { return 0; }
    quint8 nUnits() const override { return 1; }
    quint8 nBiquadsInput() const override { return 0; }
    quint8 nBiquadsOutput() const override { return biquadsPerOutput; }
    quint8 nLimiterInput() const override { return 0; }
    quint8 nLimiterOutput() const override { return quint8(m_nRms + m_nPeak); }
    quint32 posDeviceBlock() const override { return headerSize; }
    quint32 posNameBlock() const override { return m_posName; }
    quint32 posGroupBlock() const override { return 0; }
    quint32 partialCrcLength() const override { return m_posFir; }

    quint16 completeFirLength() const { return m_completeFirLength; }
    quint16 outputFirLength(quint8 output) const { return m_firLengths.at(output); }
    int nFilters() const { return m_nFilters; }
    int nPeak() const { return m_nPeak; }
    int nRms() const { return m_nRms; }

    quint32 posOutputBlock() const;
    quint32 posSpeakerMetaBlock() const { return m_posSpeakerMeta; }
    quint32 posCompleteFirBlock() const { return m_posFir; }
    quint32 posOutputBiquadBlock(quint8 output) const;
    quint32 posOutputFilterBlock(quint8 output) const;
    quint32 posOutputBandPeaklimiterBlock(quint8 output) const;
    quint32 posOutputBandRmslimiterBlock(quint8 output) const;
    quint32 posBandPeaklimiterBiquadBlock(quint8 limiter) const;
    quint32 posBandRmslimiterBiquadBlock(quint8 limiter) const;
    quint32 posOutputSpeakerChannelMetaBlock(quint8 output) const;
    quint32 posOutputFirBlock(quint8 output) const;

private:
    QList<quint16> m_firLengths;
    quint8 m_nOutputs = 0;
    int m_nFilters = 0;
    int m_nPeak = 0;
    int m_nRms = 0;
    quint16 m_completeFirLength = 0;
    quint32 m_posSpeakerMeta = 0;
    quint32 m_posChannelMeta = 0;
    quint32 m_posName = 0;
    quint32 m_posBiquads = 0;
    quint32 m_posFilters = 0;
    quint32 m_posPeak = 0;
    quint32 m_posRms = 0;
    quint32 m_posPeakBiquads = 0;
    quint32 m_posRmsBiquads = 0;
    quint32 m_posFir = 0;
};

} // namespace DAXoverBin
