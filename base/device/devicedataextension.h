#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <optional>

namespace Lzk {

// Record types of extension blocks; lengths include the two head bytes (type, length).
enum class ExtensionRecordType : quint8 {
    InputSelect = 1,
    IdentityUpdate = 2,
    MasterGain = 3,
    ModelInfo = 4,
    ResourceState = 5,
    HardwareAddress = 6,
    InputSelectPlus = 8,
    Uptime = 9,
    Locking = 10,
    PilotTone = 13,
};

// Known length of a record type; 0 for a type the system does not know.
int extensionRecordLength(ExtensionRecordType type);

// The extension blocks a device reports, one per component in component order. A block is a
// sequence of records laid end to end: type byte, length byte (head included), body. Blocks
// come from the network, so every read stays within the bytes received.
class DeviceDataExtension
{
public:
    DeviceDataExtension() = default;
    explicit DeviceDataExtension(QList<QByteArray> blocks);

    const QList<QByteArray> &blocks() const { return m_blocks; }
    qsizetype componentCount() const { return m_blocks.size(); }
    // An extension holding only block `index`; empty when out of range.
    DeviceDataExtension componentData(qsizetype index) const;

    // Offset of the first record of `type` when it is present: its length is not 0 and it ends
    // within the block. A later record of the same type is not considered.
    static std::optional<qsizetype> findRecord(QByteArrayView block, quint8 type);
    // The record copied into a zeroed buffer of `knownLength` bytes, or nothing when it is not
    // present. Every complete record of the type is copied in turn (at most `knownLength` bytes
    // each), so with repeated records the last complete one wins.
    static std::optional<QByteArray>
    readRecord(QByteArrayView block, quint8 type, qsizetype knownLength);
    // As above for a component's block and a known type; nothing for an index out of range.
    std::optional<QByteArray> readRecord(qsizetype component, ExtensionRecordType type) const;

    // Overwrites the first record of the new record's type in one component's block in place.
    // Throws ExtensionReplaceFailed ("not available", "size mismatch", "current value
    // incomplete") and leaves the extension unchanged.
    static void replaceRecord(DeviceDataExtension &extension,
                              ExtensionRecordType type,
                              const QByteArray &record,
                              qsizetype component);
    static void
    replaceModelInfo(DeviceDataExtension &extension, const QByteArray &record, qsizetype component);
    static void replaceResourceState(DeviceDataExtension &extension,
                                     const QByteArray &record,
                                     qsizetype component);
    static void replaceInputSelectPlus(DeviceDataExtension &extension,
                                       const QByteArray &record,
                                       qsizetype component);
    static void
    replacePilotTone(DeviceDataExtension &extension, const QByteArray &record, qsizetype component);

    friend bool operator==(const DeviceDataExtension &, const DeviceDataExtension &) = default;

private:
    QList<QByteArray> m_blocks;
};

} // namespace Lzk
