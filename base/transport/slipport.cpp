#include "slipport.h"

#include <base/core/logging.h>

#include <QMetaEnum>

namespace Lzk {

QIODevice *openSerialPort(const SerialPortRef &port, QObject *parent)
{
    auto *serial = new QSerialPort(parent);
    // Qt takes a path for a port that it does not enumerate, such as a pseudo-terminal.
    serial->setPortName(port.systemLocation());
    serial->setBaudRate(SlipPort::baudRate);
    if (!serial->open(QIODevice::ReadWrite)) {
        const char *name
            = QMetaEnum::fromType<QSerialPort::SerialPortError>().valueToKey(serial->error());
        qCWarning(lcProtocol).noquote()
            << "Open failed:" << name << "(" << serial->errorString() << ")";
    }
    return serial;
}

SlipPort::SlipPort(const SerialPortRef &port, const SerialOpener &opener, QObject *parent)
    : QObject(parent)
    , m_device(opener(port, this))
{
    if (!m_device)
        return;
    connect(m_device, &QIODevice::readyRead, this, &SlipPort::onReadyRead);
    if (auto *serial = qobject_cast<QSerialPort *>(m_device))
        connect(serial, &QSerialPort::errorOccurred, this, &SlipPort::error);
}

bool SlipPort::ready() const
{
    return m_device && m_device->isOpen();
}

void SlipPort::sendPacket(const QByteArray &packet)
{
    if (m_device)
        m_device->write(slipEncode(packet));
}

void SlipPort::onReadyRead()
{
    const QByteArray bytes = m_device->readAll();
    const QList<QByteArray> frames = m_decoder.feed(bytes);
    for (const QByteArray &frame : frames)
        emit packetReceived(frame);
}

} // namespace Lzk
