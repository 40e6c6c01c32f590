#include "memoryexchanger.h"

#include "plainv2protocol.h"

#include <base/protocol/basicheader.h>
#include <base/protocol/v2dataexchangerprotocol.h>

#include <QTimer>

namespace Lzk::FakeDevice {

MemoryExchanger::MemoryExchanger(QObject *parent)
    : DeviceCommunicator(parent)
{
    m_clock.start();
}

void MemoryExchanger::setFaults(const LinkFaults &faults, quint32 seed)
{
    m_faults = faults;
    m_random.seed(seed);
}

AbstractDEProtocol *MemoryExchanger::protocolFor(const ConnectionInfo &peer)
{
    for (const auto &[known, protocol] : std::as_const(m_protocols)) {
        if (known == peer && protocol)
            return protocol;
    }
    AbstractDEProtocol *protocol = m_factory ? m_factory(this, peer) : new PlainV2Protocol(this);
    protocol->setParent(this);
    connect(protocol,
            &AbstractDEProtocol::receivedResponse,
            this,
            &DeviceCommunicator::receivedResponse);
    connect(protocol, &AbstractDEProtocol::cmdProgressed, this, &DeviceCommunicator::cmdProgressed);
    m_protocols.append({peer, protocol});
    return protocol;
}

void MemoryExchanger::sendFromDevice(const ConnectionInfo &peer, const QByteArray &datagram)
{
    carry(Direction::FromDevice, peer, datagram);
}

void MemoryExchanger::queueCmd(const DeviceCommand &cmd)
{
    protocolFor(cmd.connection)->enqueue(cmd);
}

void MemoryExchanger::cancelCmd(const DeviceCommand &cmd)
{
    protocolFor(cmd.connection)->cancelCmd(cmd);
}

bool MemoryExchanger::sendDataForProtocol(const AbstractDEProtocol *protocol,
                                          const QByteArray &data)
{
    for (const auto &[peer, known] : std::as_const(m_protocols)) {
        if (known == protocol) {
            m_sent.append({peer, data, m_clock.elapsed()});
            carry(Direction::ToDevice, peer, data);
            return true;
        }
    }
    return false;
}

bool MemoryExchanger::isReadyForComm(const AbstractDEProtocol *) const
{
    return m_ready;
}

void MemoryExchanger::notifyCmdSent(const DeviceCommand &cmd)
{
    emit cmdSent(cmd);
}

void MemoryExchanger::notifyTimeout(const DeviceCommand &cmd)
{
    emit cmdTimedOut(cmd);
}

void MemoryExchanger::carry(Direction direction,
                            const ConnectionInfo &peer,
                            const QByteArray &datagram)
{
    if (chance(m_faults.dropRate))
        return;
    const int copies = chance(m_faults.duplicateRate) ? 2 : 1;
    for (int i = 0; i < copies; ++i) {
        int delayMs = randomDelayMs();
        if (chance(m_faults.reorderRate))
            delayMs += m_faults.holdBackMs;
        schedule(direction, peer, datagram, delayMs);
    }
}

void MemoryExchanger::schedule(Direction direction,
                               const ConnectionInfo &peer,
                               const QByteArray &datagram,
                               int delayMs)
{
    ++m_pendingDeliveries;
    QTimer::singleShot(delayMs, Qt::PreciseTimer, this, [this, direction, peer, datagram] {
        --m_pendingDeliveries;
        arrive(direction, peer, datagram);
    });
}

void MemoryExchanger::arrive(Direction direction,
                             const ConnectionInfo &peer,
                             const QByteArray &datagram)
{
    if (direction == Direction::ToDevice) {
        if (!m_responder)
            return;
        const QList<QByteArray> answers = m_responder(peer, datagram);
        for (const QByteArray &answer : answers)
            carry(Direction::FromDevice, peer, answer);
        return;
    }
    AbstractDEProtocol *protocol = protocolFor(peer);
    // Version-2 messages are dispatched as the transports do: action numbers are checked, and
    // only replies reach the protocol object.
    if (hasBasicHeader(datagram)) {
        const BasicHeader header(datagram);
        auto *v2 = qobject_cast<V2DataExchangerProtocol *>(protocol);
        if (v2 && header.isFlagSet(BasicHeader::StatusBit::ANS)
            && !header.isFlagSet(BasicHeader::StatusBit::ERR) && !v2->notifyActionNo(header)) {
            emit actionGlitch(header, MessageSender{peer, 0});
        }
        if (!header.isFlagSet(BasicHeader::StatusBit::RES)) {
            emit receivedNonResponse(header, MessageSender{peer, 0});
            return;
        }
    }
    protocol->processIncomingData(datagram);
}

int MemoryExchanger::randomDelayMs()
{
    return m_faults.maxDelayMs > 0 ? int(m_random.bounded(m_faults.maxDelayMs + 1)) : 0;
}

bool MemoryExchanger::chance(double rate)
{
    return rate > 0.0 && m_random.generateDouble() < rate;
}

QByteArray makeReply(const QByteArray &command, quint32 uniqueId)
{
    BasicHeader reply(command);
    reply.setFlag(BasicHeader::StatusBit::RES, true);
    reply.setFlag(BasicHeader::StatusBit::EXP, false);
    reply.setFlag(BasicHeader::StatusBit::REQ, false);
    reply.setFlag(BasicHeader::StatusBit::WAI, false);
    reply.setUniqueId(uniqueId);
    return reply.data();
}

} // namespace Lzk::FakeDevice
