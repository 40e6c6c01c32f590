#pragma once

#include <base/binary/abstractaddressschemer.h>

namespace Lzk {
class PresetDescription;
}

namespace DAGlobalBin {

// Where every block of a DA global image lies: header, device record, inputs, outputs, amp
// records, speaker preset references, the inputs' biquads, the device name, input names.
class AddressSchemer final : public Lzk::AbstractAddressSchemer
{
public:
    static constexpr quint32 nameSize = 24;

    // nAmps of the nAmpsMax amp records are valid.
    AddressSchemer(const Lzk::PresetDescription &description,
                   quint8 nInputs,
                   quint8 nOutputs,
                   quint8 nAmps,
                   quint8 nAmpsMax);

    quint8 nInputs() const override { return m_nInputs; }
    quint8 nOutputs() const override { return m_nOutputs; }
    quint8 reservedCount() const override { return 0; }
    quint8 nHardwareoutputs() const override { return 0; }
    quint8 nUnits() const override { return 1; }
    quint8 nBiquadsInput() const override { return m_nBiquads; }
    quint8 nBiquadsOutput() const override { return 0; }
    quint8 nLimiterInput() const override { return 0; }
    quint8 nLimiterOutput() const override { return 0; }
    quint32 posDeviceBlock() const override { return headerSize; }
    quint32 posNameBlock() const override { return m_posName; }
    quint32 posGroupBlock() const override { return 0; }
    quint32 posInputBiquadBlock(quint8 input) const override;
    quint32 posInputLimiterBlock(quint8) const override { return 0; }
    quint32 posInputName(quint8 input) const override;
    quint32 posInputFirBlock(quint8) const override { return 0; }
    quint32 partialCrcLength() const override { return m_size; }

    quint8 nAmps() const { return m_nAmps; }
    quint8 nAmpsMax() const { return m_nAmpsMax; }
    quint32 posInputBlock() const { return m_posInputs; }
    quint32 posOutputBlock() const { return m_posOutputs; }
    quint32 posAmpBlock() const { return m_posAmps; }
    quint32 posInputSpeakerPresetRefBlock(quint8 input) const;

private:
    quint8 m_nInputs;
    quint8 m_nOutputs;
    quint8 m_nAmps;
    quint8 m_nAmpsMax;
    quint8 m_nBiquads = 0;
    quint32 m_posInputs = 0;
    quint32 m_posOutputs = 0;
    quint32 m_posAmps = 0;
    quint32 m_posRefs = 0;
    quint32 m_posBiquads = 0;
    quint32 m_posName = 0;
};

} // namespace DAGlobalBin
