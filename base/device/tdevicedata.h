#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <optional>

namespace Lzk {

// The device-data record of one component as it travels in device-data replies and requests:
// 68 bytes, packed, little-endian. Held here with natural alignment and converted field by
// field; the byte offsets are those of the wire form.
struct tDeviceData
{
    static constexpr qsizetype size = 68;
    static constexpr qsizetype nameSize = 32;

    // Exactly one record of `size` bytes; anything shorter or longer is no record.
    static std::optional<tDeviceData> fromBytes(QByteArrayView bytes);
    QByteArray toBytes() const;
    void writeTo(char *out) const; // `size` bytes

    // Diagnostic state and the uninterpreted bytes are not compared; gateway and prefix length
    // only when the IP address is set.
    friend bool operator==(const tDeviceData &a, const tDeviceData &b);

    quint16 deviceTypeId = 0;          // 0
    quint8 subnetPrefixLength = 0;     // 2
    quint8 diagnosticState = 0;        // 3
    quint32 firmwareVersion = 0;       // 4
    quint16 serial = 0;                // 8
    quint16 genericFlags = 0;          // 10
    quint16 metaFlags = 0;             // 12
    quint32 gateway = 0;               // 14, first octet most significant
    quint32 ip = 0;                    // 18, same form
    quint32 hardwareFeatures = 0;      // 22
    quint8 startupPreset = 0;          // 26
    quint8 nComponentsClaimed = 0;     // 27
    quint8 firmwareVariant = 0;        // 28
    std::array<quint8, 4> reserved1{}; // 29, written back as received
    std::array<char, nameSize> name{}; // 33, Latin-1, zero-padded, 32 chars unterminated
    quint8 vendorId = 0;               // 65
    std::array<quint8, 2> reserved2{}; // 66, written back as received
};

// Compares two name fields as zero-terminated text of at most 32 bytes.
bool deviceNamesEqual(const std::array<char, tDeviceData::nameSize> &a,
                      const std::array<char, tDeviceData::nameSize> &b);

} // namespace Lzk
