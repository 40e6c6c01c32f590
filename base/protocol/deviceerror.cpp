#include "deviceerror.h"

#include <base/core/recordcodec.h>

namespace Lzk {

DeviceError::DeviceError(ErrCode code)
    : code(code)
{}

DeviceError::DeviceError(const QByteArray &payload)
{
    if (const auto record = readRecord<DeviceError>(payload))
        *this = *record;
}

QString DeviceError::toString() const
{
    switch (code) {
    case ErrCode::BAD_REQUEST:
        return QStringLiteral("BAD_REQUEST");
    case ErrCode::UNKNOWN_RESOURCE:
        return QStringLiteral("UNKNOWN_RESOURCE");
    case ErrCode::BUSY:
        return QStringLiteral("BUSY");
    case ErrCode::OUT_OF_RESOURCE:
        return QStringLiteral("OUT_OF_RESOURCE");
    case ErrCode::INTERNAL:
        return QStringLiteral("INTERNAL");
    case ErrCode::INCONSISTENT_BOOTLOADER:
        return QStringLiteral("INCONSISTENT_BOOTLOADER");
    case ErrCode::SYNC_LOST:
        return QStringLiteral("SYNC_LOST");
    case ErrCode::NO_ERROR_CODE:
        return QStringLiteral("(no error code)");
    }
    return QStringLiteral("UNKNOWN (%1)").arg(quint16(code));
}

bool DeviceError::checkExtraFlag(int bit) const
{
    return bit >= 0 && bit < 8 && (extraFlags >> bit) & 1;
}

QByteArray DeviceError::toBytes() const
{
    return recordBytes(*this);
}

} // namespace Lzk
