#include "jxaddressschemer.h"

#include "jxrecords.h"

#include <base/binary/dsprecords.h>
#include <base/presettree/presetdescription.h>

namespace JxBin {

namespace {

quint8 maxChildren(const Lzk::PresetDescription &description, const char *parent, const char *child)
{
    return quint8(
        description.nMaxChildren(QString::fromLatin1(parent), QString::fromLatin1(child)));
}

constexpr quint32 biquadSize = quint32(Lzk::tBiquad::byteSize);
constexpr quint32 bandLimiterSize = quint32(Lzk::tBandLimiter::byteSize);

} // namespace

AddressSchemer::AddressSchemer(const Lzk::PresetDescription &description, quint8 nOutputs)
    : m_nOutputs(nOutputs)
{
    m_nInputs = maxChildren(description, "device", "input");
    m_nBeams = maxChildren(description, "device", "beam-parameter");
    m_nHardwareInputs = maxChildren(description, "device", "xhardwareinput");
    m_nBiquadsInput = maxChildren(description, "input", "eq");
    m_nBiquadsOutput = maxChildren(description, "output", "eq");

    const quint32 inputBiquadBlock = m_nBiquadsInput * biquadSize;
    const quint32 outputBiquadBlock = m_nBiquadsOutput * biquadSize;
    const quint32 bandLimiterBlock = bandLimitersPerOutput * bandLimiterSize;
    const quint32 bandLimiterBiquadBlock = biquadsPerBandLimiter * biquadSize;

    m_inputs = headerSize + quint32(tDeviceSetup::byteSize);
    m_outputs = m_inputs + quint32(tInput::byteSize) * m_nInputs;
    m_deviceLimiter = m_outputs + quint32(tOutput::byteSize) * m_nOutputs;
    m_hardwareInputs = m_deviceLimiter + quint32(Lzk::tLimiter::byteSize);
    m_inputBiquads = m_hardwareInputs + quint32(Lzk::tHardwareInput::byteSize) * m_nHardwareInputs;
    m_outputBiquads = m_inputBiquads + m_nInputs * inputBiquadBlock;
    m_bandLimiterBiquads = m_outputBiquads + m_nOutputs * outputBiquadBlock;
    m_inputLimiters = m_bandLimiterBiquads
                      + m_nOutputs * quint32(bandLimitersPerOutput) * bandLimiterBiquadBlock;
    m_bandLimiters = m_inputLimiters; // inputs have no limiter records
    m_beamArea = m_bandLimiters + m_nOutputs * bandLimiterBlock;
    m_size = m_beamArea
             + (m_nBeams > 0 ? quint32(Lzk::tBeamParameter::byteSize) * m_nBeams
                             : quint32(beamBlobSize));

    m_nMountAngles = maxChildren(description, "device", "mount-angle");
    m_mountAngles = m_size;
    m_size += (2u * m_nMountAngles + 3u) & ~3u;

    m_inputFirs = m_size;
    m_outputFirs = m_inputFirs + quint32(inputFirCoefficients * sizeof(float)) * m_nInputs;
    m_nameArea = m_outputFirs + quint32(outputFirCoefficients * sizeof(float)) * m_nOutputs;
    m_size = m_nameArea + quint32(nameSize) * (m_nInputs + m_nOutputs + 1u);
}

quint32 AddressSchemer::posInputBiquadBlock(quint8 input) const
{
    return m_inputBiquads + input * m_nBiquadsInput * biquadSize;
}

quint32 AddressSchemer::posInputLimiterBlock(quint8) const
{
    return m_inputLimiters;
}

quint32 AddressSchemer::posInputName(quint8 input) const
{
    return m_nameArea + quint32(nameSize) * (1u + input);
}

quint32 AddressSchemer::posInputFirBlock(quint8 input) const
{
    return m_inputFirs + quint32(inputFirCoefficients * sizeof(float)) * input;
}

quint32 AddressSchemer::posOutputBiquadBlock(quint8 output) const
{
    return m_outputBiquads + output * m_nBiquadsOutput * biquadSize;
}

quint32 AddressSchemer::posOutputLimiterBlock(quint8 output) const
{
    return m_bandLimiters + output * bandLimitersPerOutput * bandLimiterSize;
}

quint32 AddressSchemer::posOutputLimiterBiquadBlock(quint8 output, quint8 bandLimiter) const
{
    return m_bandLimiterBiquads
           + (output * quint32(bandLimitersPerOutput) + bandLimiter) * biquadsPerBandLimiter
                 * biquadSize;
}

quint32 AddressSchemer::posOutputName(quint8 output) const
{
    return m_nameArea + quint32(nameSize) * (1u + m_nInputs + output);
}

quint32 AddressSchemer::posOutputFirBlock(quint8 output) const
{
    return m_outputFirs + quint32(outputFirCoefficients * sizeof(float)) * output;
}

} // namespace JxBin
