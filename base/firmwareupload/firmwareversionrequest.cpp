#include "firmwareversionrequest.h"

#include <base/core/logging.h>
#include <base/core/recordcodec.h>
#include <base/protocol/basicheader.h>
#include <base/protocol/commands/v2devicecommandfactory.h>

#include <QTimer>

namespace Lzk {

namespace {

constexpr int deviceDataMsgType = 2;

} // namespace

FirmwareVersionRequest::FirmwareVersionRequest(Device *device)
    : DeviceRequest(device)
{}

void FirmwareVersionRequest::send()
{
    DeviceRequest::send();
    if (nCmdsSent() > 0)
        return;
    // No component, or no version-2 factory: nothing would ever answer.
    QTimer::singleShot(0, this, [this] {
        qCWarning(lcFirmware) << "Firmware version request without commands.";
        fail(ErrorProcessing);
    });
}

FirmwareVersionNumber FirmwareVersionRequest::firmwareVersion(int i) const
{
    return FirmwareVersionNumber::fromUint32(m_entries.value(i).firmwareVersion);
}

FirmwareVersionNumber FirmwareVersionRequest::currentBootloaderVersion(int i) const
{
    return FirmwareVersionNumber::fromUint32(m_entries.value(i).currentBootloaderVersion);
}

FirmwareVersionNumber FirmwareVersionRequest::requiredBootloaderVersion(int i) const
{
    return FirmwareVersionNumber::fromUint32(m_entries.value(i).requiredBootloaderVersion);
}

FirmwareVersionEntry FirmwareVersionRequest::parseReply(const QByteArray &msgData)
{
    QByteArray buffer(tFirmwareVersionReply::byteSize, '\0');
    const qsizetype n = std::min(msgData.size(), tFirmwareVersionReply::byteSize);
    std::copy_n(msgData.constData(), n, buffer.data());
    const auto reply = loadRecord<tFirmwareVersionReply>(buffer.constData());
    return {reply.firmwareVersion, reply.currentBootloaderVersion, reply.requiredBootloaderVersion};
}

void FirmwareVersionRequest::processResponse(const AbstractHeaderPtr &header, const QByteArray &)
{
    if (header->protocolVersion() != AbstractHeader::ProtocolVersion::V2) {
        qCCritical(lcFirmware) << "Received answer in unsupported protocol version"
                               << int(header->protocolVersion());
        // Such a reply is never counted, so waiting on would never end.
        fail(ErrorProcessing);
        return;
    }
    m_entries.append(parseReply(header->msgData()));
    ++m_answered;
    if (m_answered == nCmdsSent())
        finish();
}

QList<DeviceCommand>
FirmwareVersionRequest::buildCommands(const AbstractDeviceCommandFactory *factory) const
{
    const auto *v2 = dynamic_cast<const V2DeviceCommandFactory *>(factory);
    if (!v2) {
        qCWarning(lcFirmware) << "Firmware version request needs a version-2 device.";
        return {};
    }
    BasicHeader header;
    header.setMsgType(BasicHeader::MsgType(deviceDataMsgType));
    header.setFlag(BasicHeader::StatusBit::EXP, true);
    header.setFlag(BasicHeader::StatusBit::REQ, true);
    QByteArray query;
    RecordWriter writer(query);
    writer(quint32(versionQuery));
    header.addByteArray(query);
    return v2->toEachComponent(header, {});
}

} // namespace Lzk
