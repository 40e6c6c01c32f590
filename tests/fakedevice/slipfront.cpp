#include "slipfront.h"

#include "deviceengine.h"
#include "ptydevice.h"

#include <QIODevice>

namespace Lzk::FakeDevice {

SlipFront::SlipFront(QIODevice *line, DeviceEngine *engine, QObject *parent)
    : QObject(parent)
    , m_line(line)
    , m_engine(engine)
{
    connect(line, &QIODevice::readyRead, this, &SlipFront::onReadyRead);
    connect(engine, &DeviceEngine::sent, this, &SlipFront::sendDatagram);
}

SlipFront::~SlipFront() = default;

std::unique_ptr<SlipFront>
SlipFront::openPathUP(const QString &path, DeviceEngine *engine, QString *error)
{
    auto line = FdDevice::openPathUP(path, error);
    if (!line)
        return nullptr;
    auto front = std::make_unique<SlipFront>(line.get(), engine);
    front->m_ownedLine = std::move(line);
    return front;
}

void SlipFront::writeRaw(const QByteArray &bytes)
{
    if (m_line)
        m_line->write(bytes);
}

void SlipFront::sendDatagram(const QByteArray &payload)
{
    if (const auto datagram = buildSlipDatagram(payload, devicePort, m_peerPort))
        writeRaw(slipEncode(*datagram));
}

void SlipFront::onReadyRead()
{
    const QList<QByteArray> frames = m_decoder.feed(m_line->readAll());
    for (const QByteArray &frame : frames) {
        ++m_framesReceived;
        const auto datagram = parseSlipDatagram(frame, devicePort);
        if (!datagram)
            continue;
        m_peerPort = datagram->sourcePort;
        const QList<QByteArray> answers = m_engine->receive(datagram->payload);
        for (const QByteArray &answer : answers)
            sendDatagram(answer);
    }
}

} // namespace Lzk::FakeDevice
