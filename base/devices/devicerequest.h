#pragma once

#include <base/requests/basicrequest.h>

#include <QHostAddress>
#include <QPointer>

namespace Lzk {

class AbstractDeviceCommandFactory;
class Device;

// A request to one device: its commands are built once per command factory (member) of the
// device.
class DeviceRequest : public BasicRequest
{
    Q_OBJECT
public:
    explicit DeviceRequest(Device *device);

    void send() override;
    // Pins the local interface that reaches the device now for every command of the request.
    void retainLocalIp();
    QHostAddress localAddress() const { return m_localAddress; }

protected:
    virtual QList<DeviceCommand>
    buildCommands(const AbstractDeviceCommandFactory *factory) const = 0;

    Device *device() const { return m_device.data(); }
    int nCmdsSent() const { return m_nCmdsSent; }

private:
    QPointer<Device> m_device;
    QHostAddress m_localAddress;
    int m_nCmdsSent = 0;
};

} // namespace Lzk
