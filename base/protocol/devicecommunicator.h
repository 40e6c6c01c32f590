#pragma once

#include "abstractheader.h"
#include "basicheader.h"
#include "devicecommand.h"

#include <QObject>

class QHostAddress;

namespace Lzk {

// The side of a transport that device objects and requests use. Every queued command ends
// with cmdTimedOut or receivedResponse, or silently when it is cancelled.
class DeviceCommunicator : public QObject
{
    Q_OBJECT
public:
    explicit DeviceCommunicator(QObject *parent = nullptr);

    // Sent once every command queued before it for the same device has finished.
    virtual void queueCmd(const Lzk::DeviceCommand &cmd) = 0;
    // Withdraws a queued command, or aborts the one in progress that equals it.
    virtual void cancelCmd(const Lzk::DeviceCommand &cmd) = 0;
    // Keeps the socket that serves a peer for later commands; only the UDP transport pins.
    virtual void lockIp(const QHostAddress &address);
    virtual void unlockIp(const QHostAddress &address);

signals:
    void cmdSent(Lzk::DeviceCommand cmd);
    void cmdTimedOut(Lzk::DeviceCommand cmd);
    void cmdProgressed(Lzk::DeviceCommand cmd, double progress);
    void
    receivedResponse(Lzk::DeviceCommand cmd, Lzk::AbstractHeaderPtr header, QByteArray blockData);
    void receivedNonResponse(Lzk::BasicHeader header);
    void actionGlitch(Lzk::BasicHeader header);
};

} // namespace Lzk
