#pragma once

#include <QByteArray>

namespace Lzk {

class AbstractDEProtocol;
struct DeviceCommand;

// The side of a transport that the per-device protocol objects call.
class AbstractDataExchanger
{
public:
    virtual ~AbstractDataExchanger();

    // One datagram to the protocol's peer; true when the system took it.
    virtual bool sendDataForProtocol(const AbstractDEProtocol *protocol, const QByteArray &data)
        = 0;
    virtual bool isReadyForComm(const AbstractDEProtocol *protocol) const = 0;
    virtual void notifyCmdSent(const DeviceCommand &cmd) = 0;
    virtual void notifyTimeout(const DeviceCommand &cmd) = 0;
    // Called once per command as it becomes the one in progress, before it is first sent.
    virtual void redetermineBestSocket(const AbstractDEProtocol *protocol, const DeviceCommand &cmd)
        = 0;
};

} // namespace Lzk
