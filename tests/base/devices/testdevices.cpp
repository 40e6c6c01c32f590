#include "testdevices.h"

#include <base/devices/submitdevicedatarequest.h>
#include <base/protocol/basicheader.h>
#include <base/protocol/v2dataexchangerprotocol.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>

#include <cstring>
#include <tests/base/transport/udprig.h>
#include <unistd.h>

namespace ZkTest {

using namespace Lzk;

WireDevice::WireDevice(DeviceCommunicator *communicator,
                       const ConnectionInfo &peer,
                       quint32 uniqueId,
                       int nComponents,
                       int nMembers)
    : m_communicator(communicator)
    , m_peer(peer)
    , m_uniqueId(uniqueId)
    , m_nComponents(nComponents)
{
    for (int i = 0; i < nMembers; ++i) {
        m_factories.push_back(
            std::make_unique<V2DeviceCommandFactory>(peer, nComponents, quint16(1 + 1000 * i)));
    }
    m_data = DeviceData(makeRecord(QStringLiteral("Wire")));
}

QList<const AbstractDeviceCommandFactory *> WireDevice::cmdFactories() const
{
    QList<const AbstractDeviceCommandFactory *> factories;
    for (const auto &factory : m_factories)
        factories.append(factory.get());
    return factories;
}

SubmitDeviceDataRequest *WireDevice::submitDeviceDataInternal(const DeviceData &data,
                                                              const QByteArray &extension,
                                                              bool extensionOnly,
                                                              quint8 componentId)
{
    auto *request
        = SubmitDeviceDataRequest::create(this, data, extension, extensionOnly, componentId);
    request->send();
    return request;
}

ScriptedMockDevice::ScriptedMockDevice(const DeviceData &data, QObject *parent)
    : MockDevice(nullptr, data, parent)
    , m_data(data.isValid() ? data : DeviceData(makeRecord(QStringLiteral("Mock"))))
{}

std::pair<AbstractHeaderPtr, QByteArray> ScriptedMockDevice::executeCmd(const DeviceCommand &cmd)
{
    m_executed.append(cmd);
    return m_script ? m_script(cmd) : reply(cmd);
}

std::pair<AbstractHeaderPtr, QByteArray> ScriptedMockDevice::reply(const DeviceCommand &cmd,
                                                                   const QByteArray &payload) const
{
    auto header = std::make_shared<BasicHeader>();
    header->setMsgType(BasicHeader::MsgType(cmd.header ? cmd.header->msgType() : 0));
    header->setSeqNo(cmd.header ? cmd.header->seqNo() : 0);
    header->setComponentId(cmd.header ? cmd.header->componentId() : 0);
    header->setUniqueId(uniqueId());
    header->setFlag(BasicHeader::StatusBit::RES, true);
    header->addByteArray(payload);
    return {header, {}};
}

MemoryWireLink::MemoryWireLink(quint32 uniqueId)
    : m_peer(QHostAddress(QStringLiteral("127.0.0.9")))
    , m_engine(uniqueId)
{
    m_exchanger.setProtocolFactory([](FakeDevice::MemoryExchanger *ex, const ConnectionInfo &) {
        return new V2DataExchangerProtocol(ex);
    });
    m_exchanger.protocolFor(m_peer)->notifyPing(uniqueId);
    m_engine.attachTo(m_exchanger, m_peer);
}

QList<QByteArray> MemoryWireLink::sentToDevice() const
{
    QList<QByteArray> datagrams;
    for (const auto &sent : m_exchanger.sent())
        datagrams.append(sent.data);
    return datagrams;
}

bool MemoryWireLink::isIdle()
{
    const AbstractDEProtocol *protocol = m_exchanger.protocolFor(m_peer);
    return !protocol->isBusy() && protocol->queuedCount() == 0
           && m_exchanger.pendingDeliveries() == 0;
}

void WireLink::drain(int timeoutMs)
{
    // A request may queue its commands a pass after it is made (the final zero pulse does), so
    // idle must hold across a few passes before the link counts as drained.
    QDeadlineTimer deadline(timeoutMs);
    do {
        (void)QTest::qWaitFor([this] { return isIdle(); }, int(deadline.remainingTime()));
        QTest::qWait(5);
    } while (!isIdle() && !deadline.hasExpired());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

UdpWireLink::UdpWireLink(quint32 uniqueId)
{
    // Addresses of this process's own, so test programs running side by side never meet.
    static int links = 0;
    const int pid = int(::getpid());
    const QByteArray program = QByteArray("127.") + QByteArray::number(100 + pid % 100) + '.'
                               + QByteArray::number(pid / 100 % 250) + '.'
                               + QByteArray::number(1 + 2 * (links % 100));
    const QByteArray device = program.left(program.lastIndexOf('.') + 1)
                              + QByteArray::number(2 + 2 * (links % 100));
    ++links;
    m_rig = std::make_unique<UdpRig>(program.constData(), device.constData());
    m_rig->engine = std::make_unique<FakeDevice::DeviceEngine>(uniqueId);
    // Resends and online state as on a real line; no discovery ping after the first one, so
    // the device sees only the test's commands.
    IpDataExchanger::Intervals intervals;
    intervals.pollMs = 3600 * 1000;
    if (!m_rig->bindDevice() || !m_rig->start(intervals))
        ADD_FAILURE() << "the UDP link to the fake device did not come up";
    m_rig->engine->clearReceived();
    m_rig->front->setRecording(true);
}

UdpWireLink::~UdpWireLink() = default;

DeviceCommunicator *UdpWireLink::communicator()
{
    return m_rig->exchanger.get();
}

ConnectionInfo UdpWireLink::peer() const
{
    return m_rig->device;
}

FakeDevice::DeviceEngine &UdpWireLink::engine()
{
    return *m_rig->engine;
}

QList<QByteArray> UdpWireLink::sentToDevice() const
{
    return m_rig->front->recorded();
}

QHostAddress UdpWireLink::programAddress() const
{
    return m_rig->programAddress;
}

bool UdpWireLink::isIdle()
{
    const AbstractDEProtocol *protocol = m_rig->exchanger->protocolForIp(m_rig->deviceAddress);
    return !protocol || (!protocol->isBusy() && protocol->queuedCount() == 0);
}

std::vector<WireLinkKind> wireLinkKinds()
{
    return {
        {"memory", [](quint32 id) { return std::make_unique<MemoryWireLink>(id); }},
        {"udp", [](quint32 id) { return std::make_unique<UdpWireLink>(id); }},
    };
}

tDeviceData makeRecord(const QString &name, quint16 deviceType)
{
    tDeviceData record;
    record.deviceTypeId = deviceType;
    record.firmwareVersion = 0x02010000;
    const QByteArray latin1 = name.toLatin1().left(tDeviceData::nameSize - 1);
    std::memcpy(record.name.data(), latin1.constData(), size_t(latin1.size()));
    return record;
}

} // namespace ZkTest
