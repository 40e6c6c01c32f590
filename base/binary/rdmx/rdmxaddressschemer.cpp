#include "rdmxaddressschemer.h"

#include <base/presettree/presetdescription.h>

namespace RdmxBin {

namespace {

QList<quint32> prefixSums(const QList<quint8> &counts)
{
    QList<quint32> sums{0};
    sums.reserve(counts.size() + 1);
    for (const quint8 count : counts)
        sums.append(sums.last() + count);
    return sums;
}

quint8 maxChildren(const Lzk::PresetDescription *description, const char *parent, const char *child)
{
    return quint8(
        description->nMaxChildren(QString::fromLatin1(parent), QString::fromLatin1(child)));
}

} // namespace

AddressSchemer::AddressSchemer(const Lzk::PresetDescription *description,
                               quint8 nOutputs,
                               QList<quint16> outputFirLengths,
                               quint16 inputFirLength,
                               quint16 beamBlobLength,
                               QList<quint8> bandPeaklimiterBiquads,
                               QList<quint8> bandRmslimiterBiquads,
                               int nBiquadsPerOutput)
    : m_nOutputs(nOutputs)
    , m_nBiquadsInput(maxChildren(description, "input", "eq"))
    , m_nBiquadsOutput(quint8(nBiquadsPerOutput))
    , m_nFilters(maxChildren(description, "output", "filter"))
    , m_nBandPeaklimiters(quint8(maxChildren(description, "output", "band-peaklimiter")
                                 + maxChildren(description, "output", "peaklimiter")))
    , m_nBandRmslimiters(quint8(maxChildren(description, "output", "band-rmslimiter")
                                + maxChildren(description, "output", "rmslimiter")))
    , m_outputFirLengths(std::move(outputFirLengths))
    , m_inputFirLength(inputFirLength)
    , m_beamBlobLength(beamBlobLength)
    , m_peakBiquads(std::move(bandPeaklimiterBiquads))
    , m_rmsBiquads(std::move(bandRmslimiterBiquads))
    , m_peakBiquadsBefore(prefixSums(m_peakBiquads))
    , m_rmsBiquadsBefore(prefixSums(m_rmsBiquads))
{
    m_tapsBefore.reserve(m_outputFirLengths.size() + 1);
    quint32 taps = inputFirLength;
    for (const quint16 length : std::as_const(m_outputFirLengths)) {
        m_tapsBefore.append(taps);
        taps += length;
    }
    m_tapsBefore.append(taps);
    m_completeFirLength = quint16(taps);

    const quint32 n = m_nOutputs;
    m_posPowerlimiter = posInputBlock() + inputRecordSize + outputRecordSize * n;
    m_posInputBiquads = posDeviceHardwareoutputBlock(); // no hardware output is laid out
    m_posOutputBiquads = m_posInputBiquads + biquadSize * m_nBiquadsInput;
    m_posFilters = m_posOutputBiquads + biquadSize * m_nBiquadsOutput * n;
    m_posCrossoverFir = m_posFilters + filterSize * m_nFilters * n;
    m_posBandPeaklimiters = m_posCrossoverFir + crossoverFirReserveSize * n;
    m_posBandRmslimiters = m_posBandPeaklimiters + bandLimiterSize * m_nBandPeaklimiters * n;
    m_posPeakBiquads = m_posBandRmslimiters + bandLimiterSize * m_nBandRmslimiters * n;
    m_posRmsBiquads = m_posPeakBiquads + biquadSize * m_peakBiquadsBefore.last();
    m_posComponentSpec = m_posRmsBiquads + biquadSize * m_rmsBiquadsBefore.last();
    m_posFirArea = posBeamBlobBlock() + ((quint32(m_beamBlobLength) + 3) & ~quint32(3));
    // The trailing reserve after the output FIRs is as long as the input FIR.
    m_size = m_posFirArea + 4 * (taps + m_inputFirLength);
}

quint32 AddressSchemer::posInputBiquadBlock(quint8 input) const
{
    return m_posInputBiquads + biquadSize * m_nBiquadsInput * input;
}

quint32 AddressSchemer::posInputFirBlock(quint8) const
{
    return m_posFirArea;
}

quint32 AddressSchemer::posOutputBlock(quint8 output) const
{
    return posInputBlock() + inputRecordSize + outputRecordSize * output;
}

quint32 AddressSchemer::posOutputBiquadBlock(quint8 output) const
{
    return m_posOutputBiquads + biquadSize * m_nBiquadsOutput * output;
}

quint32 AddressSchemer::posOutputFilterBlock(quint8 output) const
{
    return m_posFilters + filterSize * m_nFilters * output;
}

quint32 AddressSchemer::posOutputCrossoverFirBlock(quint8 output) const
{
    return m_posCrossoverFir + crossoverFirReserveSize * output;
}

quint32 AddressSchemer::posOutputBandPeaklimiterBlock(quint8 output) const
{
    return m_posBandPeaklimiters + bandLimiterSize * m_nBandPeaklimiters * output;
}

quint32 AddressSchemer::posOutputBandRmslimiterBlock(quint8 output) const
{
    return m_posBandRmslimiters + bandLimiterSize * m_nBandRmslimiters * output;
}

quint32 AddressSchemer::posBandPeaklimiterBiquadBlock(int limiter) const
{
    return m_posPeakBiquads + biquadSize * m_peakBiquadsBefore.value(limiter);
}

quint32 AddressSchemer::posBandRmslimiterBiquadBlock(int limiter) const
{
    return m_posRmsBiquads + biquadSize * m_rmsBiquadsBefore.value(limiter);
}

quint8 AddressSchemer::bandPeaklimiterBiquads(int limiter) const
{
    return m_peakBiquads.value(limiter);
}

quint8 AddressSchemer::bandRmslimiterBiquads(int limiter) const
{
    return m_rmsBiquads.value(limiter);
}

quint32 AddressSchemer::posOutputFirBlock(quint8 output) const
{
    return m_posFirArea + 4 * m_tapsBefore.value(output);
}

quint16 AddressSchemer::outputFirLength(quint8 output) const
{
    return m_outputFirLengths.value(output);
}

} // namespace RdmxBin
