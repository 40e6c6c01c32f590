#pragma once

#include <base/binary/abstractaddressschemer.h>

namespace Lzk {
class PresetDescription;
}

namespace DAAmpBin {

// Layout of an amplifier-definition image. Every operation mode owns as many input and output
// records as the widest mode; power characteristics follow per output of every mode.
class AddressSchemer final : public Lzk::AbstractAddressSchemer
{
public:
    static constexpr quint32 deviceNameSize = 24;
    static constexpr quint32 ampIdSize = 32;
    static constexpr quint32 ampModeIdSize = 16;

    // Takes the number of power characteristics per output from the description.
    AddressSchemer(const Lzk::PresetDescription &description,
                   quint8 nOperationModes,
                   quint8 nPowerSupplies,
                   quint8 nMaxInputs,
                   quint8 nMaxOutputs);

    quint8 nInputs() const override { return m_nMaxInputs; }
    quint8 nOutputs() const override { return m_nMaxOutputs; }
    quint8 reservedCount() const override { return 0; }
    quint8 nHardwareoutputs() const override { return 0; }
    quint8 nUnits() const override { return m_nOperationModes; }
    quint8 nBiquadsInput() const override { return 0; }
    quint8 nBiquadsOutput() const override { return 0; }
    // The header carries the power-supply count here.
    quint8 nLimiterInput() const override { return m_nPowerSupplies; }
    quint8 nLimiterOutput() const override { return 0; }
    quint32 posDeviceBlock() const override { return headerSize; }
    quint32 posNameBlock() const override { return m_posDeviceName; }
    quint32 posGroupBlock() const override { return 0; }
    quint32 partialCrcLength() const override { return 0; }

    quint8 nPowerSupplies() const { return m_nPowerSupplies; }
    quint8 nPowerCharacteristics() const { return m_nPowerCharacteristics; }
    quint32 posOperationModeBlock() const { return m_posOperationModes; }
    quint32 posPowerSupplyBlock() const { return m_posPowerSupplies; }
    quint32 posInputBlock(quint8 mode, quint8 input) const;
    quint32 posOutputBlock(quint8 mode, quint8 output) const;
    quint32 posPowerSupplyPowerlimiterBlock(quint8 supply) const;
    quint32 posDeviceNameBlock() const { return m_posDeviceName; }
    quint32 posDeviceAmpIdBlock() const { return m_posDeviceName + deviceNameSize; }
    quint32 posOperationModeAmpModeIdBlock(quint8 mode) const;
    // globalOutput = mode x nOutputs() + output.
    quint32 posOutputPowerCharacteristicBlock(int globalOutput) const;

private:
    quint8 m_nOperationModes;
    quint8 m_nPowerSupplies;
    quint8 m_nMaxInputs;
    quint8 m_nMaxOutputs;
    quint8 m_nPowerCharacteristics;
    quint16 m_nAllInputs;
    quint16 m_nAllOutputs;
    quint32 m_posOperationModes = 0;
    quint32 m_posPowerSupplies = 0;
    quint32 m_posInputs = 0;
    quint32 m_posOutputs = 0;
    quint32 m_posPowerlimiters = 0;
    quint32 m_posPowerCharacteristics = 0;
    quint32 m_posDeviceName = 0;
};

} // namespace DAAmpBin
