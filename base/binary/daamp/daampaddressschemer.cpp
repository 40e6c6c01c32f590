#include "daampaddressschemer.h"

#include "daamprecords.h"

#include <base/presettree/presetdescription.h>

namespace DAAmpBin {

AddressSchemer::AddressSchemer(const Lzk::PresetDescription &description,
                               quint8 nOperationModes,
                               quint8 nPowerSupplies,
                               quint8 nMaxInputs,
                               quint8 nMaxOutputs)
    : m_nOperationModes(nOperationModes)
    , m_nPowerSupplies(nPowerSupplies)
    , m_nMaxInputs(nMaxInputs)
    , m_nMaxOutputs(nMaxOutputs)
    , m_nPowerCharacteristics(quint8(description.nMaxChildren("output", "power-characteristic")))
    , m_nAllInputs(quint16(nOperationModes * nMaxInputs))
    , m_nAllOutputs(quint16(nOperationModes * nMaxOutputs))
{
    // All counts are at most 255, so no sum below comes near 2^32.
    m_posOperationModes = posDeviceBlock() + quint32(tDevice::byteSize);
    m_posPowerSupplies
        = m_posOperationModes + quint32(tOperationMode::byteSize) * m_nOperationModes;
    m_posInputs = m_posPowerSupplies + quint32(tPowerSupply::byteSize) * m_nPowerSupplies;
    m_posOutputs = m_posInputs + quint32(tInput::byteSize) * m_nAllInputs;
    m_posPowerlimiters = m_posOutputs + quint32(tOutput::byteSize) * m_nAllOutputs;
    m_posPowerCharacteristics
        = m_posPowerlimiters + quint32(tPowerlimiter::byteSize) * m_nPowerSupplies;
    m_posDeviceName
        = m_posPowerCharacteristics
          + quint32(Lzk::tPowerCharacteristic::byteSize) * m_nPowerCharacteristics * m_nAllOutputs;
    m_size = m_posDeviceName + deviceNameSize + ampIdSize + ampModeIdSize * m_nOperationModes;
}

quint32 AddressSchemer::posInputBlock(quint8 mode, quint8 input) const
{
    return m_posInputs + quint32(tInput::byteSize) * (quint32(mode) * m_nMaxInputs + input);
}

quint32 AddressSchemer::posOutputBlock(quint8 mode, quint8 output) const
{
    return m_posOutputs + quint32(tOutput::byteSize) * (quint32(mode) * m_nMaxOutputs + output);
}

quint32 AddressSchemer::posPowerSupplyPowerlimiterBlock(quint8 supply) const
{
    return m_posPowerlimiters + quint32(tPowerlimiter::byteSize) * supply;
}

quint32 AddressSchemer::posOperationModeAmpModeIdBlock(quint8 mode) const
{
    return posDeviceAmpIdBlock() + ampIdSize + ampModeIdSize * mode;
}

quint32 AddressSchemer::posOutputPowerCharacteristicBlock(int globalOutput) const
{
    return m_posPowerCharacteristics
           + quint32(Lzk::tPowerCharacteristic::byteSize) * m_nPowerCharacteristics
                 * quint32(globalOutput);
}

} // namespace DAAmpBin
