#pragma once

#include <base/transport/slipframing.h>

#include <QObject>
#include <QPointer>

#include <memory>

class QIODevice;

namespace Lzk::FakeDevice {

class DeviceEngine;
class FdDevice;

// The device's end of a serial line: SLIP frames carrying datagrams to port 5001, whose
// payloads go to the engine; the engine's answers and own messages go back to the port that
// sent last (5002 until then).
class SlipFront final : public QObject
{
    Q_OBJECT
public:
    static constexpr quint16 devicePort = 5001;
    static constexpr quint16 programPort = 5002;
    // 115200 baud with 10 bits per byte.
    static constexpr int lineBytesPerSecond = 11520;

    // Neither is owned; both must outlive the front.
    SlipFront(QIODevice *line, DeviceEngine *engine, QObject *parent = nullptr);
    ~SlipFront() override;

    // For `zkfake --slip PATH`: opens the terminal at `path` (say, one end of a socat pair)
    // and serves the engine on it. Null with `error` set when the path does not open.
    static std::unique_ptr<SlipFront>
    openPathUP(const QString &path, DeviceEngine *engine, QString *error = nullptr);

    QIODevice *line() const { return m_line; }
    // Writes raw bytes, for tests that feed the program broken frames.
    void writeRaw(const QByteArray &bytes);
    // A datagram of the device's own, framed and sent.
    void sendDatagram(const QByteArray &payload);
    int framesReceived() const { return m_framesReceived; }

private:
    void onReadyRead();

    QPointer<QIODevice> m_line;
    DeviceEngine *m_engine = nullptr;
    std::unique_ptr<FdDevice> m_ownedLine;
    SlipDecoder m_decoder;
    quint16 m_peerPort = programPort;
    int m_framesReceived = 0;
};

} // namespace Lzk::FakeDevice
