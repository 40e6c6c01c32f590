#include "firmwareresponder.h"

#include <base/core/recordcodec.h>

namespace Lzk::FakeDevice {

namespace {

constexpr quint32 versionQuery = 1;
constexpr qsizetype versionReplySize = 70;

} // namespace

FirmwareResponder::FirmwareResponder(AbstractResponder *fallback, QObject *parent)
    : QObject(parent)
    , m_fallback(fallback)
{}

QByteArray FirmwareResponder::versionReply(const ComponentVersions &versions)
{
    QByteArray bytes;
    RecordWriter writer(bytes);
    writer(quint16(0), versions.firmware, versions.currentBootloader, versions.requiredBootloader);
    bytes.resize(versionReplySize, '\0');
    return bytes;
}

Reply FirmwareResponder::reply(const ReceivedCommand &command)
{
    using Version = AbstractHeader::ProtocolVersion;
    if (command.version == Version::V1) {
        // The update ping: the device restarts into a boot loader that fetches by TFTP.
        if (command.msgType == 0) {
            emit switchRequested(true);
            return {};
        }
        return m_fallback ? m_fallback->reply(command) : Reply{};
    }

    RecordReader reader(command.payload);
    const auto word = reader.get<quint32>();
    if (command.msgType == deviceDataType && command.isRequest && reader.ok()
        && word == versionQuery) {
        ++m_versionQueries;
        return {versionReply(m_components.value(command.componentId)), {}, {}};
    }
    if (command.msgType == firmwareType) {
        const bool bootloader = (word & 0xFF) == 1;
        if (bootloader && m_rejectedBootloaders.contains(command.componentId))
            return {{}, {}, DeviceError(DeviceError::ErrCode::INTERNAL)};
        const ReceivedImage image{command.componentId, bootloader, command.receivedData};
        m_images.append(image);
        emit imageReceived(image);
        return {};
    }
    if (command.msgType == bootloaderType) {
        emit switchRequested((word & 0xFF) == 1);
        return {};
    }
    return m_fallback ? m_fallback->reply(command) : Reply{};
}

} // namespace Lzk::FakeDevice
