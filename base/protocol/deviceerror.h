#pragma once

#include <QByteArray>
#include <QString>

namespace Lzk {

// The error record of a reply payload: 4 bytes, code little-endian at 0, flags at 2.
struct DeviceError
{
    enum class ErrCode : quint16 {
        BAD_REQUEST = 1,
        UNKNOWN_RESOURCE = 2,
        BUSY = 3,
        OUT_OF_RESOURCE = 4,
        INTERNAL = 5,
        INCONSISTENT_BOOTLOADER = 6,
        SYNC_LOST = 7,
        NO_ERROR_CODE = 0xFFFF,
    };

    static constexpr qsizetype byteSize = 4;

    constexpr DeviceError() = default;
    explicit DeviceError(ErrCode code);
    // The first 4 bytes of a payload; NO_ERROR_CODE when it is shorter.
    explicit DeviceError(const QByteArray &payload);

    QString toString() const;
    // Bits 0 to 7; the meaning belongs to the command that reported the error.
    bool checkExtraFlag(int bit) const;
    QByteArray toBytes() const;

    friend bool operator==(const DeviceError &, const DeviceError &) = default;

    ErrCode code = ErrCode::NO_ERROR_CODE;
    quint8 extraFlags = 0;
    quint8 reserved = 0;

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.code, r.extraFlags, r.reserved);
    }
};

} // namespace Lzk
