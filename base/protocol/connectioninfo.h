#pragma once

#include "serialportref.h"

#include <QHostAddress>

class QSerialPortInfo;

namespace Lzk {

// Where a device is reached: an IP address or a serial port, never both.
struct ConnectionInfo
{
    ConnectionInfo() = default;
    explicit ConnectionInfo(const QHostAddress &ip);
    explicit ConnectionInfo(const QSerialPortInfo &port);
    explicit ConnectionInfo(const SerialPortRef &port);

    bool isSerial() const { return !serialPort.isNull(); }
    // The port name for a serial line, else the address text.
    QString toString() const;

    friend bool operator==(const ConnectionInfo &a, const ConnectionInfo &b)
    {
        return a.ip == b.ip && a.serialPort.systemLocation() == b.serialPort.systemLocation();
    }

    QHostAddress ip;
    SerialPortRef serialPort;
};

} // namespace Lzk
