#pragma once

#include "abstractheader.h"
#include "connectioninfo.h"

#include <QByteArray>
#include <QHostAddress>
#include <QMetaType>

namespace Lzk {

// One command to one device: its message, the data a block transfer sends after it, and the
// reply time-outs of the version-1 protocol (the version-2 protocol keeps its own).
struct DeviceCommand
{
    DeviceCommand() = default;
    DeviceCommand(const ConnectionInfo &connection,
                  const AbstractHeaderPtr &header,
                  const QByteArray &blockData = {});

    // "DeviceCommand(<connection>, <header>)".
    QString toString() const;
    // Only version-2 headers carry an action number; copies share the header and see it.
    void setActionNo(int actionNo);

    // Connection, sequence number, component and block data; a missing header counts as -1.
    friend bool operator==(const DeviceCommand &a, const DeviceCommand &b);

    ConnectionInfo connection;
    QHostAddress localAddress; // null: the transport chooses by the device address
    AbstractHeaderPtr header;
    QByteArray blockData;
    int timeout_ms = 500;
    int blockTimeout_ms = 500;
};

} // namespace Lzk

Q_DECLARE_METATYPE(Lzk::DeviceCommand)
