#pragma once

#include "abstractheader.h"
#include "basicheader.h"
#include "connectioninfo.h"
#include "devicecommand.h"

#include <QObject>

class QHostAddress;

namespace Lzk {

// Where an unsolicited message came from: the peer's address and UDP port, or its serial port.
struct MessageSender
{
    ConnectionInfo connection;
    quint16 port = 0; // 0 on serial lines
};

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
    // Whether a message from `sender` comes over `connection` as this transport reaches it.
    // Unsolicited messages are trusted only then: a unique id alone is easily forged.
    virtual bool comesFrom(const MessageSender &sender, const ConnectionInfo &connection) const;

signals:
    void cmdSent(Lzk::DeviceCommand cmd);
    void cmdTimedOut(Lzk::DeviceCommand cmd);
    void cmdProgressed(Lzk::DeviceCommand cmd, double progress);
    void
    receivedResponse(Lzk::DeviceCommand cmd, Lzk::AbstractHeaderPtr header, QByteArray blockData);
    void receivedNonResponse(Lzk::BasicHeader header, Lzk::MessageSender sender);
    void actionGlitch(Lzk::BasicHeader header, Lzk::MessageSender sender);
};

} // namespace Lzk

Q_DECLARE_METATYPE(Lzk::MessageSender)
