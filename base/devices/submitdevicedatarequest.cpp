#include "submitdevicedatarequest.h"

#include "device.h"
#include "retrievedevicedatarequest.h"

#include <base/protocol/commands/abstractdevicecommandfactory.h>

#include <QTimer>

namespace Lzk {

SubmitDeviceDataRequest::SubmitDeviceDataRequest(Device *device,
                                                 const tDeviceData &record,
                                                 const QByteArray &extension,
                                                 quint8 componentId)
    : BasicRequest(device->communicator())
    , m_device(device)
    , m_record(record)
    , m_extension(extension)
    , m_componentId(componentId)
{}

SubmitDeviceDataRequest::SubmitDeviceDataRequest(Device *device,
                                                 const QByteArray &extension,
                                                 quint8 componentId)
    : BasicRequest(device->communicator())
    , m_device(device)
    , m_extension(extension)
    , m_extensionOnly(true)
    , m_componentId(componentId)
{}

SubmitDeviceDataRequest *SubmitDeviceDataRequest::create(Device *device,
                                                         const DeviceData &data,
                                                         const QByteArray &extension,
                                                         bool extensionOnly,
                                                         quint8 componentId)
{
    if (extensionOnly)
        return new SubmitDeviceDataRequest(device, extension, componentId);
    return new SubmitDeviceDataRequest(device, data.data().value(0), extension, componentId);
}

QList<DeviceCommand>
SubmitDeviceDataRequest::buildCommands(const AbstractDeviceCommandFactory *factory,
                                       int member) const
{
    const tDeviceData record
        = m_device ? m_device->patchDeviceDataForMember(m_record, member) : m_record;
    return factory->sendDeviceDataCmds(record, m_extension, m_extensionOnly, m_componentId);
}

void SubmitDeviceDataRequest::send()
{
    m_nSent = 0;
    const QList<const AbstractDeviceCommandFactory *> factories
        = m_device ? m_device->cmdFactories() : QList<const AbstractDeviceCommandFactory *>();
    for (int member = 0; member < factories.size(); ++member) {
        const QList<DeviceCommand> cmds = buildCommands(factories.at(member), member);
        for (const DeviceCommand &cmd : cmds)
            sendCommand(cmd);
        m_nSent += int(cmds.size());
    }
    // Nothing was sent, so nothing would end it; the caller connects after send() returns.
    if (m_nSent == 0)
        QTimer::singleShot(0, this, [this] { fail(ErrorProcessing); });
}

void SubmitDeviceDataRequest::processResponse(const AbstractHeaderPtr &, const QByteArray &)
{
    ++m_nAnswered;
    if (m_nAnswered == m_nSent)
        finish();
}

} // namespace Lzk
