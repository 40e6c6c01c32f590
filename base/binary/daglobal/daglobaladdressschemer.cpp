#include "daglobaladdressschemer.h"

#include "daglobalrecords.h"

#include <base/binary/dsprecords.h>
#include <base/presettree/presetdescription.h>

namespace DAGlobalBin {

AddressSchemer::AddressSchemer(const Lzk::PresetDescription &description,
                               quint8 nInputs,
                               quint8 nOutputs,
                               quint8 nAmps,
                               quint8 nAmpsMax)
    : m_nInputs(nInputs)
    , m_nOutputs(nOutputs)
    , m_nAmps(nAmps)
    , m_nAmpsMax(nAmpsMax)
    , m_nBiquads(quint8(description.nMaxChildren(QStringLiteral("input"), QStringLiteral("eq"))))
{
    m_posInputs = posDeviceBlock() + quint32(tDevice::byteSize);
    m_posOutputs = m_posInputs + quint32(tInput::byteSize) * m_nInputs;
    m_posAmps = m_posOutputs + quint32(tOutput::byteSize) * m_nOutputs;
    m_posRefs = m_posAmps + quint32(Lzk::tAmp::byteSize) * m_nAmpsMax;
    m_posBiquads = m_posRefs + quint32(Lzk::tSpeakerPresetRef::byteSize) * m_nInputs;
    m_posName = m_posBiquads + quint32(Lzk::tBiquad::byteSize) * m_nBiquads * m_nInputs;
    m_size = m_posName + nameSize + nameSize * m_nInputs;
}

quint32 AddressSchemer::posInputBiquadBlock(quint8 input) const
{
    return m_posBiquads + quint32(Lzk::tBiquad::byteSize) * m_nBiquads * input;
}

quint32 AddressSchemer::posInputName(quint8 input) const
{
    return m_posName + nameSize + nameSize * input;
}

quint32 AddressSchemer::posInputSpeakerPresetRefBlock(quint8 input) const
{
    return m_posRefs + quint32(Lzk::tSpeakerPresetRef::byteSize) * input;
}

} // namespace DAGlobalBin
