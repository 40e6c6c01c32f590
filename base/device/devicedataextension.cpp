#include "devicedataextension.h"

#include <base/core/exception.h>

#include <cstring>

namespace Lzk {

namespace {

constexpr qsizetype headSize = 2;

quint8 byteAt(QByteArrayView block, qsizetype pos)
{
    return static_cast<quint8>(block.at(pos));
}

// Offset of the first record of `type` met while walking the block, whatever its length.
// A record of length 0 ends the walk, since nothing behind it can be found.
std::optional<qsizetype> scanFor(QByteArrayView block, quint8 type)
{
    for (qsizetype pos = 0; pos < block.size() - headSize;) {
        if (byteAt(block, pos) == type)
            return pos;
        const quint8 length = byteAt(block, pos + 1);
        if (length == 0)
            return std::nullopt;
        pos += length;
    }
    return std::nullopt;
}

} // namespace

int extensionRecordLength(ExtensionRecordType type)
{
    switch (type) {
    case ExtensionRecordType::InputSelect:
        return 4;
    case ExtensionRecordType::IdentityUpdate:
        return 18;
    case ExtensionRecordType::MasterGain:
        return 6;
    case ExtensionRecordType::ModelInfo:
        return 50;
    case ExtensionRecordType::ResourceState:
        return 66;
    case ExtensionRecordType::HardwareAddress:
        return 8;
    case ExtensionRecordType::InputSelectPlus:
        return 66;
    case ExtensionRecordType::Uptime:
        return 10;
    case ExtensionRecordType::Locking:
        return 14;
    case ExtensionRecordType::PilotTone:
        return 18;
    }
    return 0;
}

DeviceDataExtension::DeviceDataExtension(QList<QByteArray> blocks)
    : m_blocks(std::move(blocks))
{}

DeviceDataExtension DeviceDataExtension::componentData(qsizetype index) const
{
    if (index < 0 || index >= m_blocks.size())
        return {};
    return DeviceDataExtension({m_blocks.at(index)});
}

std::optional<qsizetype> DeviceDataExtension::findRecord(QByteArrayView block, quint8 type)
{
    const std::optional<qsizetype> pos = scanFor(block, type);
    if (!pos)
        return std::nullopt;
    const quint8 length = byteAt(block, *pos + 1);
    if (length == 0 || *pos + length > block.size())
        return std::nullopt;
    return pos;
}

std::optional<QByteArray>
DeviceDataExtension::readRecord(QByteArrayView block, quint8 type, qsizetype knownLength)
{
    if (knownLength <= 0 || !findRecord(block, type))
        return std::nullopt;
    QByteArray buffer(knownLength, '\0');
    for (qsizetype pos = 0; pos < block.size() - headSize;) {
        const quint8 length = byteAt(block, pos + 1);
        if (length == 0)
            break;
        if (byteAt(block, pos) == type) {
            if (pos + length > block.size())
                break;
            std::memcpy(buffer.data(), block.data() + pos, qMin<qsizetype>(length, knownLength));
        }
        pos += length;
    }
    return buffer;
}

std::optional<QByteArray> DeviceDataExtension::readRecord(qsizetype component,
                                                          ExtensionRecordType type) const
{
    if (component < 0 || component >= m_blocks.size())
        return std::nullopt;
    return readRecord(
        m_blocks.at(component), static_cast<quint8>(type), extensionRecordLength(type));
}

void DeviceDataExtension::replaceRecord(DeviceDataExtension &extension,
                                        ExtensionRecordType type,
                                        const QByteArray &record,
                                        qsizetype component)
{
    const qsizetype length = extensionRecordLength(type);
    if (component < 0 || component >= extension.m_blocks.size())
        throw ExtensionReplaceFailed(QStringLiteral("not available"));
    const QByteArray &block = extension.m_blocks.at(component);
    const std::optional<qsizetype> pos = scanFor(block, static_cast<quint8>(type));
    if (!pos)
        throw ExtensionReplaceFailed(QStringLiteral("not available"));
    if (byteAt(block, *pos + 1) != length || record.size() != length)
        throw ExtensionReplaceFailed(QStringLiteral("size mismatch"));
    if (*pos + length > block.size())
        throw ExtensionReplaceFailed(QStringLiteral("current value incomplete"));
    // Detaches the list and then the one block; copies of the extension keep their bytes.
    extension.m_blocks[component].replace(*pos, length, record);
}

void DeviceDataExtension::replaceModelInfo(DeviceDataExtension &extension,
                                           const QByteArray &record,
                                           qsizetype component)
{
    replaceRecord(extension, ExtensionRecordType::ModelInfo, record, component);
}

void DeviceDataExtension::replaceResourceState(DeviceDataExtension &extension,
                                               const QByteArray &record,
                                               qsizetype component)
{
    replaceRecord(extension, ExtensionRecordType::ResourceState, record, component);
}

void DeviceDataExtension::replaceInputSelectPlus(DeviceDataExtension &extension,
                                                 const QByteArray &record,
                                                 qsizetype component)
{
    replaceRecord(extension, ExtensionRecordType::InputSelectPlus, record, component);
}

void DeviceDataExtension::replacePilotTone(DeviceDataExtension &extension,
                                           const QByteArray &record,
                                           qsizetype component)
{
    replaceRecord(extension, ExtensionRecordType::PilotTone, record, component);
}

} // namespace Lzk
