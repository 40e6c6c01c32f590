#include "daxoveraddressschemer.h"

#include "daxoverrecords.h"

#include <base/binary/binaryerrors.h>
#include <base/binary/dsprecords.h>
#include <base/presettree/presetdescription.h>

namespace DAXoverBin {

namespace {

constexpr quint32 nameSize = 24;

} // namespace

AddressSchemer::AddressSchemer(const Lzk::PresetDescription &description,
                               const QList<quint16> &firLengths)
    : m_firLengths(firLengths)
    , m_nFilters(description.nMaxChildren(QStringLiteral("output"), QStringLiteral("filter")))
    , m_nPeak(
          description.nMaxChildren(QStringLiteral("output"), QStringLiteral("band-peaklimiter")))
    , m_nRms(description.nMaxChildren(QStringLiteral("output"), QStringLiteral("band-rmslimiter")))
{
    if (firLengths.size() > 0xFF)
        throw Lzk::TreeExportFailure(
            QStringLiteral("Too many outputs for the image: %1").arg(firLengths.size()));
    qint64 complete = 0;
    for (const quint16 length : firLengths)
        complete += length;
    if (complete > maxCompleteFirLength)
        throw Lzk::TreeExportFailure(
            QStringLiteral("FIR lengths of all outputs exceed %1 coefficients: %2")
                .arg(maxCompleteFirLength)
                .arg(complete));
    m_nOutputs = quint8(firLengths.size());
    m_completeFirLength = quint16(complete);

    const quint32 n = m_nOutputs;
    m_posSpeakerMeta = posOutputBlock() + quint32(tOutput::byteSize) * n;
    m_posChannelMeta = m_posSpeakerMeta + quint32(Lzk::tSpeakerMeta::byteSize);
    m_posName = m_posChannelMeta + quint32(Lzk::tSpeakerChannelMeta::byteSize) * n;
    m_posBiquads = m_posName + nameSize;
    m_posFilters = m_posBiquads + quint32(Lzk::tBiquad::byteSize) * biquadsPerOutput * n;
    m_posPeak = m_posFilters + quint32(Lzk::tFilter::byteSize) * quint32(m_nFilters) * n;
    m_posRms = m_posPeak + quint32(tBandPeaklimiter::byteSize) * quint32(m_nPeak) * n;
    m_posPeakBiquads = m_posRms + quint32(tBandRmslimiter::byteSize) * quint32(m_nRms) * n;
    const quint32 bandBiquads = quint32(Lzk::tBiquad::byteSize) * biquadsPerBandLimiter;
    m_posRmsBiquads = m_posPeakBiquads + bandBiquads * quint32(m_nPeak) * n;
    m_posFir = m_posRmsBiquads + bandBiquads * quint32(m_nRms) * n;
    m_size = m_posFir + quint32(sizeof(float)) * m_completeFirLength;
}

quint32 AddressSchemer::posOutputBlock() const
{
    return posDeviceBlock() + quint32(tDevice::byteSize);
}

quint32 AddressSchemer::posOutputBiquadBlock(quint8 output) const
{
    return m_posBiquads + quint32(Lzk::tBiquad::byteSize) * biquadsPerOutput * output;
}

quint32 AddressSchemer::posOutputFilterBlock(quint8 output) const
{
    return m_posFilters + quint32(Lzk::tFilter::byteSize) * quint32(m_nFilters) * output;
}

quint32 AddressSchemer::posOutputBandPeaklimiterBlock(quint8 output) const
{
    return m_posPeak + quint32(tBandPeaklimiter::byteSize) * quint32(m_nPeak) * output;
}

quint32 AddressSchemer::posOutputBandRmslimiterBlock(quint8 output) const
{
    return m_posRms + quint32(tBandRmslimiter::byteSize) * quint32(m_nRms) * output;
}

quint32 AddressSchemer::posBandPeaklimiterBiquadBlock(quint8 limiter) const
{
    return m_posPeakBiquads + quint32(Lzk::tBiquad::byteSize) * biquadsPerBandLimiter * limiter;
}

quint32 AddressSchemer::posBandRmslimiterBiquadBlock(quint8 limiter) const
{
    return m_posRmsBiquads + quint32(Lzk::tBiquad::byteSize) * biquadsPerBandLimiter * limiter;
}

quint32 AddressSchemer::posOutputSpeakerChannelMetaBlock(quint8 output) const
{
    return m_posChannelMeta + quint32(Lzk::tSpeakerChannelMeta::byteSize) * output;
}

quint32 AddressSchemer::posOutputFirBlock(quint8 output) const
{
    quint32 before = 0;
    for (int i = 0; i < output && i < m_firLengths.size(); ++i)
        before += m_firLengths.at(i);
    return m_posFir + quint32(sizeof(float)) * before;
}

} // namespace DAXoverBin
