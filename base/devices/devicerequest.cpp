#include "devicerequest.h"

#include "device.h"

#include <base/core/logging.h>
#include <base/protocol/commands/abstractdevicecommandfactory.h>
#include <base/transport/ipdataexchanger.h>

#include <QThread>

namespace Lzk {

DeviceRequest::DeviceRequest(Device *device)
    : BasicRequest(device ? device->communicator() : nullptr)
    , m_device(device)
{}

void DeviceRequest::send()
{
    m_nCmdsSent = 0;
    if (!m_device)
        return;
    const QList<const AbstractDeviceCommandFactory *> factories = m_device->cmdFactories();
    for (const AbstractDeviceCommandFactory *factory : factories) {
        const QList<DeviceCommand> cmds = buildCommands(factory);
        for (DeviceCommand cmd : cmds) {
            // A factory that cannot build a command hands out one with nothing to send.
            if (!cmd.header && cmd.blockData.isEmpty())
                continue;
            if (!m_localAddress.isNull())
                cmd.localAddress = m_localAddress;
            sendCommand(cmd);
            ++m_nCmdsSent;
        }
    }
}

void DeviceRequest::retainLocalIp()
{
    if (!m_device)
        return;
    const QHostAddress address = m_device->connectionInfo().ip;
    if (address.isNull()) {
        qCDebug(lcDevice) << "No IP to retain.";
        return;
    }
    // Only the UDP exchanger knows local interfaces; any other communicator yields null.
    QHostAddress local;
    if (auto *exchanger = dynamic_cast<IpDataExchanger *>(m_device->communicator())) {
        if (exchanger->thread() == QThread::currentThread()) {
            local = exchanger->localIpForIpAddr(address);
        } else {
            QMetaObject::invokeMethod(
                exchanger,
                [exchanger, address, &local] { local = exchanger->localIpForIpAddr(address); },
                Qt::BlockingQueuedConnection);
        }
    }
    qCDebug(lcDevice) << "Fixing local ip for DeviceRequest to" << local.toString();
    m_localAddress = local;
}

} // namespace Lzk
