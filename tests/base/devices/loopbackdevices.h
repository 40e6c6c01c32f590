#pragma once

#include "testdevices.h"

#include <base/protocol/basicheader.h>
#include <base/protocol/commands/commandflags.h>
#include <base/transport/ipdataexchanger.h>

#include <QCoreApplication>
#include <QHostAddress>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <tests/base/transport/udprig.h>
#include <tests/fakedevice/deviceengine.h>
#include <tests/fakedevice/udpfront.h>
#include <unistd.h>
#include <vector>

namespace ZkTest {

// An address of this process's own in a block the test chooses, so that test programs running
// side by side never meet.
inline QHostAddress ownLoopback(int block, int host)
{
    const int pid = int(::getpid());
    return QHostAddress(QStringLiteral("127.%1.%2.%3").arg(block).arg(pid % 250).arg(host));
}

// Fake devices on loopback addresses of their own, all listening on one port, as devices on a
// network do; device i has unique id firstId + i and host number 10 + i.
class LoopbackDevices
{
public:
    LoopbackDevices(int block, int count, quint32 firstId)
        : programAddress(ownLoopback(block, 1))
    {
        for (int i = 0; i < count; ++i) {
            addresses.append(ownLoopback(block, 10 + i));
            engines.push_back(std::make_unique<Lzk::FakeDevice::DeviceEngine>(firstId + i));
            answerDeviceData(i, makeRecord(QStringLiteral("Dev %1").arg(i)));
        }
    }

    // Binds every device; the first picks the port.
    [[nodiscard]] bool bind()
    {
        for (size_t i = 0; i < engines.size(); ++i) {
            auto front = std::make_unique<Lzk::FakeDevice::UdpFront>(*engines[i]);
            if (!front->bind(addresses.at(qsizetype(i)), port))
                return false;
            port = front->port();
            fronts.push_back(std::move(front));
        }
        return true;
    }

    // An exchanger of the test's own that has found every device.
    [[nodiscard]] bool startExchanger()
    {
        exchanger = std::make_unique<Lzk::IpDataExchanger>(
            programAddress, Lzk::AbstractHeader::ProtocolVersion::V2, quickIntervals(port));
        QSignalSpy started(exchanger.get(), &Lzk::IpDataExchanger::newProtocolStarted);
        exchanger->setWatchlist(addresses);
        exchanger->init();
        return waitUntil([&] { return started.size() >= qsizetype(engines.size()); }, 5000);
    }

    // Device data reads of device i are answered with this record, or refused.
    void answerDeviceData(int device, const Lzk::tDeviceData &record)
    {
        engines[size_t(device)]->cannedResponder().setReply(
            Lzk::AbstractHeader::ProtocolVersion::V2,
            int(Lzk::V2MsgType::DeviceData),
            {QByteArray(2, '\0') + record.toBytes(), {}, {}});
    }
    void refuseDeviceData(int device)
    {
        Lzk::FakeDevice::Reply refused;
        refused.error = Lzk::DeviceError(Lzk::DeviceError::ErrCode::BUSY);
        engines[size_t(device)]->cannedResponder().setReply(
            Lzk::AbstractHeader::ProtocolVersion::V2, int(Lzk::V2MsgType::DeviceData), refused);
    }

    // Device i leaves its address and answers on `address` from now on, same port.
    [[nodiscard]] bool moveDevice(int device, const QHostAddress &address)
    {
        fronts[size_t(device)]
            = std::make_unique<Lzk::FakeDevice::UdpFront>(*engines[size_t(device)]);
        addresses[device] = address;
        return fronts[size_t(device)]->bind(address, port);
    }

    // Received messages of one type, by whether they ask for data.
    int receivedCount(int device, int msgType, bool request) const
    {
        int n = 0;
        for (const QByteArray &datagram : engines[size_t(device)]->received()) {
            const Lzk::BasicHeader header(datagram);
            n += header.msgType() == msgType
                 && header.isFlagSet(Lzk::BasicHeader::StatusBit::REQ) == request;
        }
        return n;
    }

    // Nothing queued or in flight for any device, and ended requests deleted.
    bool idle(Lzk::IpDataExchanger *transport = nullptr)
    {
        if (!transport)
            transport = exchanger.get();
        const bool done = waitUntil(
            [&] {
                for (const QHostAddress &address : std::as_const(addresses)) {
                    if (transport && transport->isProtocolBusyForIp(address))
                        return false;
                }
                return true;
            },
            3000);
        QTest::qWait(1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return done;
    }

    QHostAddress programAddress;
    QList<QHostAddress> addresses;
    quint16 port = 0;
    std::vector<std::unique_ptr<Lzk::FakeDevice::DeviceEngine>> engines;
    std::vector<std::unique_ptr<Lzk::FakeDevice::UdpFront>> fronts;
    std::unique_ptr<Lzk::IpDataExchanger> exchanger;
};

} // namespace ZkTest
