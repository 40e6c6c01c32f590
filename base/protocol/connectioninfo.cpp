#include "connectioninfo.h"

namespace Lzk {

ConnectionInfo::ConnectionInfo(const QHostAddress &ip)
    : ip(ip)
{}

ConnectionInfo::ConnectionInfo(const QSerialPortInfo &port)
    : serialPort(port)
{}

ConnectionInfo::ConnectionInfo(const SerialPortRef &port)
    : serialPort(port)
{}

QString ConnectionInfo::toString() const
{
    return isSerial() ? serialPort.portName() : ip.toString();
}

} // namespace Lzk
