#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <optional>

namespace Lzk {

// The device-data record of one component as it travels in device-data replies and requests:
// 68 bytes, packed, little-endian, in the order of the field list below.
struct tDeviceData
{
    static constexpr qsizetype byteSize = 68;
    static constexpr qsizetype size = byteSize;
    static constexpr qsizetype nameSize = 32;

    // Exactly one record of `size` bytes; anything shorter or longer is no record.
    static std::optional<tDeviceData> fromBytes(QByteArrayView bytes);
    QByteArray toBytes() const;
    void writeTo(char *out) const; // `size` bytes

    // Diagnostic state and the uninterpreted bytes are not compared; gateway and prefix length
    // only when the IP address is set.
    friend bool operator==(const tDeviceData &a, const tDeviceData &b);

    quint16 deviceTypeId = 0;
    quint8 subnetPrefixLength = 0;
    quint8 diagnosticState = 0;
    quint32 firmwareVersion = 0;
    quint16 serial = 0;
    quint16 genericFlags = 0;
    quint16 metaFlags = 0;
    quint32 gateway = 0; // first octet most significant
    quint32 ip = 0;      // same form
    quint32 hardwareFeatures = 0;
    quint8 startupPreset = 0;
    quint8 nComponentsClaimed = 0;
    quint8 firmwareVariant = 0;
    std::array<quint8, 4> reserved1{}; // written back as received
    std::array<char, nameSize> name{}; // Latin-1, zero-padded, 32 chars unterminated
    quint8 vendorId = 0;
    std::array<quint8, 2> reserved2{}; // written back as received

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.deviceTypeId,
           r.subnetPrefixLength,
           r.diagnosticState,
           r.firmwareVersion,
           r.serial,
           r.genericFlags,
           r.metaFlags,
           r.gateway,
           r.ip,
           r.hardwareFeatures,
           r.startupPreset,
           r.nComponentsClaimed,
           r.firmwareVariant,
           r.reserved1,
           r.name,
           r.vendorId,
           r.reserved2);
    }
};

// Compares two name fields as zero-terminated text of at most 32 bytes.
bool deviceNamesEqual(const std::array<char, tDeviceData::nameSize> &a,
                      const std::array<char, tDeviceData::nameSize> &b);

} // namespace Lzk
