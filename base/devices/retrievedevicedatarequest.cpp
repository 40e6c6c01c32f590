#include "retrievedevicedatarequest.h"

#include "device.h"

#include <base/core/logging.h>
#include <base/protocol/commands/abstractdevicecommandfactory.h>

#include <QTimer>

#include <algorithm>

namespace Lzk {

namespace {

QString uniqueIdText(quint32 id)
{
    return QStringLiteral("0x%1").arg(id, 0, 16);
}

} // namespace

RetrieveDeviceDataRequest::RetrieveDeviceDataRequest(Device *device)
    : BasicRequest(device->communicator())
    , m_uniqueId(device->uniqueId())
{
    const QList<const AbstractDeviceCommandFactory *> factories = device->cmdFactories();
    if (!factories.isEmpty())
        m_factory = factories.first();
}

RetrieveDeviceDataRequest::RetrieveDeviceDataRequest(const AbstractDeviceCommandFactory *factory,
                                                     DeviceCommunicator *communicator)
    : BasicRequest(communicator)
    , m_factory(factory)
{}

QHostAddress RetrieveDeviceDataRequest::hostAddress() const
{
    return m_factory ? m_factory->connectionInfo().ip : QHostAddress();
}

void RetrieveDeviceDataRequest::send()
{
    const QList<DeviceCommand> cmds
        = m_factory ? m_factory->retrieveDeviceDataCmds() : QList<DeviceCommand>();
    for (const DeviceCommand &cmd : cmds)
        sendCommand(cmd);
    m_nExpected = int(cmds.size());
    // Nothing was sent, so nothing would end it; the caller connects after send() returns.
    if (m_nExpected == 0)
        QTimer::singleShot(0, this, [this] { fail(ErrorProcessing); });
}

void RetrieveDeviceDataRequest::processResponse(const AbstractHeaderPtr &header,
                                                const QByteArray &blockData)
{
    const QByteArray data = blockData.isEmpty() ? header->msgData() : blockData;
    const bool v2 = header->protocolVersion() == AbstractHeader::ProtocolVersion::V2;
    const qsizetype needed = tDeviceData::byteSize + (v2 ? v2HeadSize : 0);
    if (data.size() < needed) {
        qCWarning(lcDevice) << "Size of received data is too small:" << data.size();
        fail(ErrorProcessing);
        return;
    }
    const qsizetype recordAt = v2 ? v2HeadSize : 0;
    if (v2 && !validateFlags(quint8(data.at(0)), {}))
        return;
    const auto record
        = tDeviceData::fromBytes(QByteArrayView(data).sliced(recordAt, tDeviceData::byteSize));
    if (!record) {
        qCWarning(lcDevice) << "Received invalid data.";
        fail(ErrorProcessing);
        return;
    }

    if (m_uniqueId == 0) {
        m_uniqueId = header->uniqueId();
    } else if (header->uniqueId() != m_uniqueId) {
        qCWarning(lcDevice).noquote()
            << "The request sent to" << uniqueIdText(m_uniqueId) << "was answered by"
            << uniqueIdText(header->uniqueId()) << ". Is there an IP conflict?";
        fail(ErrorProcessing);
        return;
    }
    if (std::find(record->name.begin(), record->name.end(), '\0') == record->name.end()) {
        qCWarning(lcDevice) << "Received invalid data.";
        fail(ErrorProcessing);
        return;
    }

    // The extension goes in only with its record, so both lists stay one entry per reply.
    if (v2)
        m_extensions.append(data.mid(needed));
    m_records.append(*record);
    ++m_nReceived;
    if (m_nReceived == m_nExpected)
        finish();
}

} // namespace Lzk
