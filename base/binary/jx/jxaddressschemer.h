#pragma once

#include <base/binary/abstractaddressschemer.h>

namespace Lzk {
class PresetDescription;
}

namespace JxBin {

// Block positions of one JX image. All counts but the outputs come from the description's
// maximum child counts, so images of one description differ only in their output count.
class AddressSchemer final : public Lzk::AbstractAddressSchemer
{
public:
    static constexpr quint8 bandLimitersPerOutput = 4;
    static constexpr quint8 biquadsPerBandLimiter = 1;
    static constexpr int inputFirCoefficients = 1024;
    static constexpr int outputFirCoefficients = 512;
    static constexpr int nameSize = 24;
    static constexpr int beamBlobSize = 256;

    AddressSchemer(const Lzk::PresetDescription &description, quint8 nOutputs);

    quint8 nInputs() const override { return m_nInputs; }
    quint8 nOutputs() const override { return m_nOutputs; }
    quint8 nHardwareoutputs() const override { return 0; }
    quint8 nUnits() const override { return 1; }
    quint8 nBiquadsInput() const override { return m_nBiquadsInput; }
    quint8 nBiquadsOutput() const override { return m_nBiquadsOutput; }
    quint8 nLimiterInput() const override { return 0; }
    quint8 nLimiterOutput() const override { return bandLimitersPerOutput; }
    quint32 posDeviceBlock() const override { return headerSize; }
    quint32 posNameBlock() const override { return m_nameArea; }
    quint32 posInputBiquadBlock(quint8 input) const override;
    quint32 posInputLimiterBlock(quint8 input) const override;
    quint32 posInputName(quint8 input) const override;
    quint32 posInputFirBlock(quint8 input) const override;
    quint32 partialCrcLength() const override { return 0; }

    quint8 nBeams() const { return m_nBeams; }
    quint8 nHardwareInputs() const { return m_nHardwareInputs; }
    quint8 nMountAngles() const { return m_nMountAngles; }
    quint8 nBiquadsBandLimiter() const { return biquadsPerBandLimiter; }

    quint32 posInputs() const { return m_inputs; }
    quint32 posOutputs() const { return m_outputs; }
    quint32 posDeviceLimiter() const { return m_deviceLimiter; }
    quint32 posHardwareInputs() const { return m_hardwareInputs; }
    quint32 posBeamArea() const { return m_beamArea; }
    quint32 posMountAngles() const { return m_mountAngles; }
    quint32 posOutputBiquadBlock(quint8 output) const;
    quint32 posOutputLimiterBlock(quint8 output) const;
    quint32 posOutputLimiterBiquadBlock(quint8 output, quint8 bandLimiter) const;
    quint32 posOutputName(quint8 output) const;
    quint32 posOutputFirBlock(quint8 output) const;

private:
    quint8 m_nInputs = 0;
    quint8 m_nOutputs = 0;
    quint8 m_nBeams = 0;
    quint8 m_nHardwareInputs = 0;
    quint8 m_nBiquadsInput = 0;
    quint8 m_nBiquadsOutput = 0;
    quint8 m_nMountAngles = 0;

    quint32 m_inputs = 0;
    quint32 m_outputs = 0;
    quint32 m_deviceLimiter = 0;
    quint32 m_hardwareInputs = 0;
    quint32 m_inputBiquads = 0;
    quint32 m_outputBiquads = 0;
    quint32 m_bandLimiterBiquads = 0;
    quint32 m_inputLimiters = 0;
    quint32 m_bandLimiters = 0;
    quint32 m_beamArea = 0;
    quint32 m_mountAngles = 0;
    quint32 m_inputFirs = 0;
    quint32 m_outputFirs = 0;
    quint32 m_nameArea = 0;
};

} // namespace JxBin
