#include "serialportlister.h"

#include <QSerialPortInfo>

namespace Lzk {

AbstractSerialPortLister::~AbstractSerialPortLister() = default;

QList<SerialPortRef> SystemSerialPortLister::availablePorts() const
{
    QList<SerialPortRef> ports;
    const QList<QSerialPortInfo> infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : infos)
        ports.append(SerialPortRef(info));
    return ports;
}

} // namespace Lzk
