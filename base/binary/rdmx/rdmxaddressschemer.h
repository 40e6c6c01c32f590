#pragma once

#include <base/binary/abstractaddressschemer.h>

#include <QList>

namespace Lzk {
class PresetDescription;
}

namespace RdmxBin {

// The layout of an image of one input and n outputs. Every block follows the previous one
// without gaps; the FIR area comes last and lies outside the partial CRC. The mapper checks
// counts and lengths before building it, so the sums here fit their fields.
class AddressSchemer final : public Lzk::AbstractAddressSchemer
{
public:
    static constexpr quint32 deviceRecordSize = 56;
    static constexpr quint32 inputRecordSize = 36;
    static constexpr quint32 outputRecordSize = 52;
    static constexpr quint32 powerlimiterSize = 8;
    static constexpr quint32 hardwareoutputSize = 4;
    static constexpr quint32 biquadSize = 12;
    static constexpr quint32 filterSize = 8;
    static constexpr quint32 crossoverFirReserveSize = 16;
    static constexpr quint32 bandLimiterSize = 12;
    static constexpr quint32 componentSpecSize = 72;
    static constexpr quint32 nameSize = 24;
    static constexpr quint32 filtersetIdSize = 32;

    AddressSchemer(const Lzk::PresetDescription *description,
                   quint8 nOutputs,
                   QList<quint16> outputFirLengths,
                   quint16 inputFirLength,
                   quint16 beamBlobLength,
                   QList<quint8> bandPeaklimiterBiquads,
                   QList<quint8> bandRmslimiterBiquads,
                   int nBiquadsPerOutput);

    quint8 nInputs() const override { return 1; }
    quint8 nOutputs() const override { return m_nOutputs; }
    quint8 reservedCount() const override { return 0; }
    quint8 nHardwareoutputs() const override { return 0; }
    quint8 nUnits() const override { return 1; }
    quint8 nBiquadsInput() const override { return m_nBiquadsInput; }
    quint8 nBiquadsOutput() const override { return m_nBiquadsOutput; }
    quint8 nLimiterInput() const override { return 0; }
    quint8 nLimiterOutput() const override
    {
        return quint8(m_nBandPeaklimiters + m_nBandRmslimiters);
    }
    quint32 posDeviceBlock() const override { return headerSize; }
    quint32 posNameBlock() const override { return m_posComponentSpec + componentSpecSize; }
    quint32 posGroupBlock() const override { return 0; }
    quint32 posInputBiquadBlock(quint8 input) const override;
    quint32 posInputFirBlock(quint8 input) const override;
    quint32 partialCrcLength() const override { return m_posFirArea; }

    quint8 nFiltersPerOutput() const { return m_nFilters; }
    quint8 nBandPeaklimitersPerOutput() const { return m_nBandPeaklimiters; }
    quint8 nBandRmslimitersPerOutput() const { return m_nBandRmslimiters; }

    quint32 posInputBlock() const { return headerSize + deviceRecordSize; }
    quint32 posOutputBlock(quint8 output) const;
    quint32 posPowerlimiterBlock() const { return m_posPowerlimiter; }
    quint32 posDeviceHardwareoutputBlock() const { return m_posPowerlimiter + powerlimiterSize; }
    quint32 posOutputBiquadBlock(quint8 output) const;
    quint32 posOutputFilterBlock(quint8 output) const;
    quint32 posOutputCrossoverFirBlock(quint8 output) const;
    quint32 posOutputBandPeaklimiterBlock(quint8 output) const;
    quint32 posOutputBandRmslimiterBlock(quint8 output) const;
    // Global limiter index: per-output count × output + j.
    quint32 posBandPeaklimiterBiquadBlock(int limiter) const;
    quint32 posBandRmslimiterBiquadBlock(int limiter) const;
    quint8 bandPeaklimiterBiquads(int limiter) const;
    quint8 bandRmslimiterBiquads(int limiter) const;
    quint32 posComponentSpecMiniBlock() const { return m_posComponentSpec; }
    quint32 posFiltersetIdBlock() const
    {
        return m_posComponentSpec + componentSpecSize + nameSize;
    }
    quint32 posBeamBlobBlock() const { return posFiltersetIdBlock() + filtersetIdSize; }
    quint16 beamBlobLength() const { return m_beamBlobLength; }
    quint32 posFirArea() const { return m_posFirArea; }
    quint32 posOutputFirBlock(quint8 output) const;
    quint16 outputFirLength(quint8 output) const;
    quint16 inputFirLength() const { return m_inputFirLength; }
    // Input taps plus every output's taps.
    quint16 completeFirLength() const { return m_completeFirLength; }

private:
    quint8 m_nOutputs;
    quint8 m_nBiquadsInput;
    quint8 m_nBiquadsOutput;
    quint8 m_nFilters;
    quint8 m_nBandPeaklimiters;
    quint8 m_nBandRmslimiters;
    QList<quint16> m_outputFirLengths;
    quint16 m_inputFirLength;
    quint16 m_beamBlobLength;
    quint16 m_completeFirLength = 0;
    QList<quint8> m_peakBiquads;
    QList<quint8> m_rmsBiquads;
    // Biquads before limiter g, for g = 0 .. count; and taps before output i.
    QList<quint32> m_peakBiquadsBefore;
    QList<quint32> m_rmsBiquadsBefore;
    QList<quint32> m_tapsBefore;

    quint32 m_posPowerlimiter = 0;
    quint32 m_posInputBiquads = 0;
    quint32 m_posOutputBiquads = 0;
    quint32 m_posFilters = 0;
    quint32 m_posCrossoverFir = 0;
    quint32 m_posBandPeaklimiters = 0;
    quint32 m_posBandRmslimiters = 0;
    quint32 m_posPeakBiquads = 0;
    quint32 m_posRmsBiquads = 0;
    quint32 m_posComponentSpec = 0;
    quint32 m_posFirArea = 0;
};

} // namespace RdmxBin
