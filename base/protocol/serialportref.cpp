#include "serialportref.h"

#include <QHash>
#include <QSerialPortInfo>

namespace Lzk {

SerialPortRef::SerialPortRef(const QSerialPortInfo &info)
    : m_portName(info.portName())
    , m_systemLocation(info.systemLocation())
{
    if (info.hasVendorIdentifier())
        m_vendorId = info.vendorIdentifier();
    if (info.hasProductIdentifier())
        m_productId = info.productIdentifier();
}

SerialPortRef SerialPortRef::fromPath(const QString &systemLocation)
{
    SerialPortRef port;
    port.m_systemLocation = systemLocation;
    // Named as the system names its serial devices: the path below /dev.
    const QLatin1String devDir("/dev/");
    port.m_portName
        = systemLocation.startsWith(devDir) ? systemLocation.mid(devDir.size()) : systemLocation;
    return port;
}

SerialPortRef
SerialPortRef::fromPath(const QString &systemLocation, quint16 vendorId, quint16 productId)
{
    SerialPortRef port = fromPath(systemLocation);
    port.m_vendorId = vendorId;
    port.m_productId = productId;
    return port;
}

size_t qHash(const SerialPortRef &port, size_t seed)
{
    return qHash(port.systemLocation(), seed);
}

bool operator==(const QSerialPortInfo &a, const QSerialPortInfo &b)
{
    return a.systemLocation() == b.systemLocation();
}

} // namespace Lzk
