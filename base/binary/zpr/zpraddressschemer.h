#pragma once

#include <base/binary/abstractaddressschemer.h>

#include <QList>

namespace Lzk {
class PresetDescription;
}

namespace ZprBin {

// Layout of a ZPR module image: header, device, inputs, outputs, power limiter, hardware
// outputs, input and output biquads, filters, crossover FIRs, band limiters and their
// biquads, the name and the FIR area, each block right after the previous one.
class AddressSchemer final : public Lzk::AbstractAddressSchemer
{
public:
    // firLengths has one entry per image output. Throws TreeExportFailure when the list does
    // not match nOutputs or the lengths add up to more than the 16-bit FIR area counter holds.
    AddressSchemer(const Lzk::PresetDescription *description,
                   quint8 nInputs,
                   quint8 nOutputs,
                   quint8 nHardwareoutputs,
                   const QList<quint16> &firLengths);

    quint8 nInputs() const override { return m_nInputs; }
    quint8 nOutputs() const override { return m_nOutputs; }
    quint8 reservedCount() const override { return 0; }
    quint8 nHardwareoutputs() const override { return m_nHardwareoutputs; }
    quint8 nUnits() const override { return 1; }
    quint8 nBiquadsInput() const override { return m_nBiquadsInput; }
    quint8 nBiquadsOutput() const override;
    quint8 nLimiterInput() const override { return 0; }
    quint8 nLimiterOutput() const override { return quint8(m_nRmsLimiters + m_nPeakLimiters); }
    quint32 posDeviceBlock() const override { return headerSize; }
    quint32 posNameBlock() const override { return m_posName; }
    quint32 posGroupBlock() const override { return 0; }
    quint32 posInputBiquadBlock(quint8 input) const override;
    quint32 partialCrcLength() const override { return m_posFir; }

    quint8 nFilters() const { return m_nFilters; }
    quint8 nPeakLimiters() const { return m_nPeakLimiters; }
    quint8 nRmsLimiters() const { return m_nRmsLimiters; }
    quint16 completeFirLength() const { return m_completeFirLength; }
    quint16 outputFirLength(quint8 output) const;

    quint32 posInputBlock() const { return m_posInputs; }
    quint32 posOutputBlock() const { return m_posOutputs; }
    quint32 posPowerlimiterBlock() const { return m_posPowerlimiter; }
    quint32 posDeviceHardwareoutputBlock() const { return m_posHardwareoutputs; }
    quint32 posFirArea() const { return m_posFir; }
    quint32 posOutputBiquadBlock(quint8 output) const;
    quint32 posOutputFilterBlock(quint8 output) const;
    quint32 posOutputCrossoverFirBlock(quint8 output) const;
    quint32 posOutputFirBlock(quint8 output) const;
    quint32 posOutputBandPeaklimiterBlock(quint8 output) const;
    quint32 posOutputBandRmslimiterBlock(quint8 output) const;
    // k is the device-wide limiter index: nPeakLimiters x output + j.
    quint32 posBandPeaklimiterBiquadBlock(quint8 k) const;
    quint32 posBandRmslimiterBiquadBlock(quint8 k) const;

private:
    quint8 m_nInputs;
    quint8 m_nOutputs;
    quint8 m_nHardwareoutputs;
    quint8 m_nBiquadsInput = 0;
    quint8 m_nFilters = 0;
    quint8 m_nRmsLimiters = 0;
    quint8 m_nPeakLimiters = 0;
    QList<quint16> m_firLengths;
    quint16 m_completeFirLength = 0;

    quint32 m_posInputs = 0;
    quint32 m_posOutputs = 0;
    quint32 m_posPowerlimiter = 0;
    quint32 m_posHardwareoutputs = 0;
    quint32 m_posInputBiquads = 0;
    quint32 m_posOutputBiquads = 0;
    quint32 m_posFilters = 0;
    quint32 m_posCrossoverFirs = 0;
    quint32 m_posBandPeaklimiters = 0;
    quint32 m_posBandRmslimiters = 0;
    quint32 m_posBandPeakBiquads = 0;
    quint32 m_posBandRmsBiquads = 0;
    quint32 m_posName = 0;
    quint32 m_posFir = 0;
};

} // namespace ZprBin
