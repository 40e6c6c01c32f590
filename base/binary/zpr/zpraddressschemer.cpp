#include "zpraddressschemer.h"

#include "zprrecords.h"

#include <base/binary/binaryerrors.h>
#include <base/binary/dsprecords.h>
#include <base/binary/fileblock.h>
#include <base/presettree/presetdescription.h>

namespace ZprBin {

namespace {

// Counts are stored in 8 bits; the descriptions never come near that.
quint8 maxChildren(const Lzk::PresetDescription *description, const char *parent, const char *child)
{
    return quint8(description->nMaxChildren(QLatin1StringView(parent), QLatin1StringView(child)));
}

} // namespace

AddressSchemer::AddressSchemer(const Lzk::PresetDescription *description,
                               quint8 nInputs,
                               quint8 nOutputs,
                               quint8 nHardwareoutputs,
                               const QList<quint16> &firLengths)
    : m_nInputs(nInputs)
    , m_nOutputs(nOutputs)
    , m_nHardwareoutputs(nHardwareoutputs)
    , m_firLengths(firLengths)
{
    if (firLengths.size() != nOutputs)
        throw Lzk::TreeExportFailure(QStringLiteral("%1 FIR lengths given for %2 outputs")
                                         .arg(firLengths.size())
                                         .arg(nOutputs));
    // The device record counts the FIR area in 16 bits; a larger sum would wrap and make
    // every output after the wrap point into the wrong coefficients.
    quint32 sum = 0;
    for (const quint16 length : firLengths)
        sum += length;
    if (sum > 0xFFFF)
        throw Lzk::TreeExportFailure(
            QStringLiteral(
                "FIR lengths add up to %1 coefficients, more than the image holds (65535)")
                .arg(sum));
    m_completeFirLength = quint16(sum);

    m_nBiquadsInput = maxChildren(description, "input", "eq");
    m_nFilters = maxChildren(description, "output", "filter");
    m_nRmsLimiters = quint8(maxChildren(description, "output", "band-rmslimiter")
                            + maxChildren(description, "output", "rmslimiter"));
    m_nPeakLimiters = quint8(maxChildren(description, "output", "band-peaklimiter")
                             + maxChildren(description, "output", "peaklimiter"));

    const quint32 nI = m_nInputs;
    const quint32 nO = m_nOutputs;
    m_posInputs = headerSize + quint32(tDevice::byteSize);
    m_posOutputs = m_posInputs + quint32(tInput::byteSize) * nI;
    m_posPowerlimiter = m_posOutputs + quint32(tOutput::byteSize) * nO;
    m_posHardwareoutputs = m_posPowerlimiter + quint32(Lzk::tPowerlimiter::byteSize);
    m_posInputBiquads
        = m_posHardwareoutputs + quint32(Lzk::tHardwareoutput::byteSize) * m_nHardwareoutputs;
    m_posOutputBiquads = m_posInputBiquads + quint32(Lzk::tBiquad::byteSize) * m_nBiquadsInput * nI;
    m_posFilters = m_posOutputBiquads + quint32(Lzk::tBiquad::byteSize) * biquadsPerOutput * nO;
    m_posCrossoverFirs = m_posFilters + quint32(Lzk::tFilter::byteSize) * m_nFilters * nO;
    m_posBandPeaklimiters = m_posCrossoverFirs + quint32(Lzk::tCrossoverFir::byteSize) * nO;
    m_posBandRmslimiters
        = m_posBandPeaklimiters + quint32(tBandPeaklimiter::byteSize) * m_nPeakLimiters * nO;
    m_posBandPeakBiquads
        = m_posBandRmslimiters + quint32(tBandRmslimiter::byteSize) * m_nRmsLimiters * nO;
    m_posBandRmsBiquads
        = m_posBandPeakBiquads + quint32(Lzk::tBiquad::byteSize) * m_nPeakLimiters * nO;
    m_posName = m_posBandRmsBiquads + quint32(Lzk::tBiquad::byteSize) * m_nRmsLimiters * nO;
    m_posFir = m_posName + quint32(nameSize);
    m_size = m_posFir + 4 * quint32(m_completeFirLength);
}

quint8 AddressSchemer::nBiquadsOutput() const
{
    return biquadsPerOutput;
}

quint32 AddressSchemer::posInputBiquadBlock(quint8 input) const
{
    return m_posInputBiquads + quint32(Lzk::tBiquad::byteSize) * m_nBiquadsInput * input;
}

quint16 AddressSchemer::outputFirLength(quint8 output) const
{
    return output < m_firLengths.size() ? m_firLengths.at(output) : 0;
}

quint32 AddressSchemer::posOutputBiquadBlock(quint8 output) const
{
    return m_posOutputBiquads + quint32(Lzk::tBiquad::byteSize) * biquadsPerOutput * output;
}

quint32 AddressSchemer::posOutputFilterBlock(quint8 output) const
{
    return m_posFilters + quint32(Lzk::tFilter::byteSize) * m_nFilters * output;
}

quint32 AddressSchemer::posOutputCrossoverFirBlock(quint8 output) const
{
    return m_posCrossoverFirs + quint32(Lzk::tCrossoverFir::byteSize) * output;
}

quint32 AddressSchemer::posOutputFirBlock(quint8 output) const
{
    quint32 before = 0;
    for (int o = 0; o < output && o < m_firLengths.size(); ++o)
        before += m_firLengths.at(o);
    return m_posFir + 4 * before;
}

quint32 AddressSchemer::posOutputBandPeaklimiterBlock(quint8 output) const
{
    return m_posBandPeaklimiters + quint32(tBandPeaklimiter::byteSize) * m_nPeakLimiters * output;
}

quint32 AddressSchemer::posOutputBandRmslimiterBlock(quint8 output) const
{
    return m_posBandRmslimiters + quint32(tBandRmslimiter::byteSize) * m_nRmsLimiters * output;
}

quint32 AddressSchemer::posBandPeaklimiterBiquadBlock(quint8 k) const
{
    return m_posBandPeakBiquads + quint32(Lzk::tBiquad::byteSize) * k;
}

quint32 AddressSchemer::posBandRmslimiterBiquadBlock(quint8 k) const
{
    return m_posBandRmsBiquads + quint32(Lzk::tBiquad::byteSize) * k;
}

} // namespace ZprBin
