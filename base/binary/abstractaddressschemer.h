#pragma once

#include <QtGlobal>

namespace Lzk {

// The layout of one image of one family, computed once by the family's constructor from the
// preset description's maximum child counts. Positions are image offsets (base address 0).
class AbstractAddressSchemer
{
public:
    static constexpr quint32 headerSize = 60;

    virtual ~AbstractAddressSchemer();

    virtual quint8 nInputs() const = 0;
    virtual quint8 nOutputs() const = 0;
    virtual quint8 reservedCount() const { return 0; }
    virtual quint8 nHardwareoutputs() const = 0;
    virtual quint8 nUnits() const = 0;
    virtual quint8 nBiquadsInput() const = 0;
    virtual quint8 nBiquadsOutput() const = 0;
    virtual quint8 nLimiterInput() const = 0;
    virtual quint8 nLimiterOutput() const = 0;
    virtual quint32 posDeviceBlock() const = 0;
    virtual quint32 posNameBlock() const = 0;
    virtual quint32 posGroupBlock() const { return 0; }
    // 0 for a family without such an item.
    virtual quint32 posInputBiquadBlock(quint8 input) const;
    virtual quint32 posInputLimiterBlock(quint8 input) const;
    virtual quint32 posInputName(quint8 input) const;
    virtual quint32 posInputFirBlock(quint8 input) const;
    // Leading image bytes covered by the partial CRC; 0 stores the CRC of nothing.
    virtual quint32 partialCrcLength() const = 0;

    // Total image bytes, header included.
    quint32 size() const { return m_size; }

protected:
    AbstractAddressSchemer() = default;
    AbstractAddressSchemer(const AbstractAddressSchemer &) = default;
    AbstractAddressSchemer &operator=(const AbstractAddressSchemer &) = default;

    quint32 m_size = headerSize;
};

} // namespace Lzk
