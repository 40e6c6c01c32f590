#pragma once

#include "slipframing.h"

#include <base/protocol/serialportref.h>

#include <QObject>
#include <QSerialPort>

#include <functional>

class QIODevice;

namespace Lzk {

// Opens the line of a serial port as a child of `parent`; the device may come back closed.
// The default makes a QSerialPort at 115200 baud, 8N1, no flow control.
using SerialOpener = std::function<QIODevice *(const SerialPortRef &port, QObject *parent)>;
QIODevice *openSerialPort(const SerialPortRef &port, QObject *parent);

// SLIP framing on one serial line, opened at construction and never reopened.
class SlipPort final : public QObject
{
    Q_OBJECT
public:
    static constexpr qint32 baudRate = 115200;

    explicit SlipPort(const SerialPortRef &port,
                      const SerialOpener &opener = openSerialPort,
                      QObject *parent = nullptr);

    bool ready() const;
    // One frame in one write; the caller checks ready().
    void sendPacket(const QByteArray &packet);

signals:
    void packetReceived(QByteArray bytes);
    void error(QSerialPort::SerialPortError error);

private:
    void onReadyRead();

    QIODevice *m_device = nullptr; // child
    SlipDecoder m_decoder;
};

} // namespace Lzk
