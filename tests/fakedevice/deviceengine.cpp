#include "deviceengine.h"

#include "memoryexchanger.h"

#include <base/core/recordcodec.h>
#include <base/protocol/responseheader.h>
#include <base/protocol/tdevparheader.h>

#include <QTimer>

#include <bit>

namespace Lzk::FakeDevice {

namespace {

using Bit = BasicHeader::StatusBit;

const QByteArray blockMark = QByteArray::fromHex("DEADBABE0815FF");
constexpr quint16 v1AckTag = 0xFEDC;
constexpr quint16 v1PrefixTag = 0x6C4E;
constexpr quint16 v1RequestBit = 0x0001;
constexpr quint16 v1BlockBit = 0x0004;
constexpr quint16 v1FirmwareValue = 0xCC55;

int blocksFor(qsizetype size, int blockSize)
{
    return int((size + blockSize - 1) / blockSize);
}

quint64 maskOf(int nBlocks)
{
    return nBlocks >= 64 ? ~quint64(0) : (quint64(1) << nBlocks) - 1;
}

// A message of the device from a command's header: the device's id, the given status bits.
BasicHeader answerTo(const BasicHeader &command, quint32 uniqueId)
{
    BasicHeader answer(command.data());
    answer.clearPayload();
    const bool stamped = command.isFlagSet(Bit::ANS);
    answer.clearFlags();
    answer.setUniqueId(uniqueId);
    if (stamped)
        answer.setFlag(Bit::ANS, true);
    answer.setFlag(Bit::RES, true);
    return answer;
}

} // namespace

AbstractResponder::~AbstractResponder() = default;

QByteArray CannedResponder::deviceDataRecord()
{
    QByteArray record(deviceDataSize, '\0');
    for (int i = 0; i < deviceDataSize; ++i)
        record[i] = char(0x40 + i);
    return record;
}

void CannedResponder::setReply(AbstractHeader::ProtocolVersion version,
                               int msgType,
                               const Reply &reply)
{
    m_replies.insert({int(version), msgType}, reply);
}

Reply CannedResponder::reply(const ReceivedCommand &command)
{
    const auto known = m_replies.constFind({int(command.version), command.msgType});
    if (known != m_replies.cend())
        return *known;
    if (!command.isRequest)
        return {};
    // Device data: message type 2, or parameter 45 of version 1 (sent by block transfer).
    if (command.version == AbstractHeader::ProtocolVersion::V2 && command.msgType == 2)
        return Reply{deviceDataRecord(), std::nullopt, std::nullopt};
    if (command.version == AbstractHeader::ProtocolVersion::V1 && command.msgType == 45)
        return Reply{{}, deviceDataRecord(), std::nullopt};
    return {};
}

DeviceEngine::DeviceEngine(quint32 uniqueId, Version version, QObject *parent)
    : QObject(parent)
    , m_uniqueId(uniqueId)
    , m_version(version)
{}

DeviceEngine::~DeviceEngine() = default;

void DeviceEngine::setResponder(AbstractResponder *responder)
{
    m_responder = responder;
}

void DeviceEngine::setFaults(const DeviceFaults &faults, quint32 seed)
{
    m_faults = faults;
    m_random.seed(seed);
}

QList<QByteArray> DeviceEngine::receive(const QByteArray &datagram)
{
    m_received.append(datagram);
    if (m_faults.dropFirstCopies > 0 && ++m_copies[datagram] <= m_faults.dropFirstCopies)
        return {};
    if (m_version == Version::V2) {
        if (!hasBasicHeader(datagram))
            return {};
        return deliver(receiveV2(BasicHeader(datagram)));
    }
    return deliver(receiveV1(datagram));
}

void DeviceEngine::sendNotification(int msgType, const QByteArray &payload)
{
    m_actionNo = (m_actionNo + 1) % 256;
    BasicHeader message;
    message.setMsgType(BasicHeader::MsgType(msgType));
    message.setUniqueId(m_uniqueId);
    message.setFlag(Bit::NTF, true);
    message.setActionNo(quint8(m_actionNo));
    message.addByteArray(payload);
    for (const QByteArray &datagram : deliver({message.data()}))
        emit sent(datagram);
}

void DeviceEngine::startPeriodic(int msgType, const QByteArray &payload, int periodMs)
{
    auto *timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this, msgType, payload] {
        BasicHeader message;
        message.setMsgType(BasicHeader::MsgType(msgType));
        message.setUniqueId(m_uniqueId);
        message.addByteArray(payload);
        emit sent(message.data());
    });
    timer->start(periodMs);
    m_periodic.append(timer);
}

void DeviceEngine::stopPeriodic()
{
    qDeleteAll(m_periodic);
    m_periodic.clear();
}

void DeviceEngine::attachTo(MemoryExchanger &exchanger, const ConnectionInfo &peer)
{
    exchanger.setResponder(
        [this](const ConnectionInfo &, const QByteArray &datagram) { return receive(datagram); });
    connect(this, &DeviceEngine::sent, &exchanger, [&exchanger, peer](const QByteArray &datagram) {
        exchanger.sendFromDevice(peer, datagram);
    });
}

QList<QByteArray> DeviceEngine::receiveV2(const BasicHeader &message)
{
    if (!message.isFlagSet(Bit::RES))
        return commandV2(message);
    if (message.isFlagSet(Bit::BLO))
        return blockMessageV2(message);
    // A bare reply from the program is its cancel.
    if (m_transfer.seqNo == message.seqNo())
        m_transfer = Transfer();
    return {};
}

QList<QByteArray> DeviceEngine::commandV2(const BasicHeader &command)
{
    if (command.msgType() == 0) {
        BasicHeader pong = answerTo(command, m_uniqueId);
        pong.addByteArray(command.msgData());
        return {pong.data()};
    }
    // The same command again: its answers were lost.
    if (m_transfer.direction != Direction::None && m_transfer.seqNo == command.seqNo()) {
        // Before any acknowledgement the program may or may not have seen the start, so the
        // first block follows it.
        if (m_transfer.direction == Direction::ToProgram && m_transfer.next < 0
            && m_transfer.nBlocks > 0) {
            m_transfer.next = 0;
            return remember({m_transfer.lastAnswers.last(), v2Block(0)});
        }
        return m_transfer.lastAnswers;
    }

    QList<QByteArray> answers;
    if (m_waitUnits > 0) {
        BasicHeader wait = answerTo(command, m_uniqueId);
        wait.setFlag(Bit::WAI, true);
        QByteArray record(4, '\0');
        storeLe<quint16>(record.data() + 2, quint16(m_waitUnits));
        wait.addByteArray(m_faults.truncatedWait ? record.left(3) : record);
        answers.append(wait.data());
    }
    for (int i = 0; i < m_partialReplies; ++i) {
        BasicHeader partial = answerTo(command, m_uniqueId);
        partial.setFlag(Bit::EXP, true);
        answers.append(partial.data());
    }

    ReceivedCommand received{Version::V2,
                             command.msgType(),
                             command.isRequest(),
                             command.componentId(),
                             command.msgData(),
                             {}};
    if (command.isBlockTransfer()) {
        RecordReader reader(received.payload);
        const auto size = reader.get<quint32>();
        received.payload = received.payload.mid(4);
        m_transfer = Transfer();
        m_transfer.direction = Direction::FromProgram;
        m_transfer.v2Command = command;
        m_transfer.command = received;
        m_transfer.seqNo = command.seqNo();
        // The program sends one block also for empty data.
        m_transfer.nBlocks = std::max(1, blocksFor(size, v2BlockSize));
        BasicHeader request = answerTo(command, m_uniqueId);
        request.setBlock({0, quint16(m_transfer.nBlocks)}, {});
        answers.append(request.data());
        return remember(answers);
    }

    const Reply reply = askResponder(received);
    if (!(reply.blockData && command.isRequest())) {
        answers.append(replyV2(command, reply));
        return answers;
    }
    m_transfer = Transfer();
    m_transfer.direction = Direction::ToProgram;
    m_transfer.v2Command = command;
    m_transfer.seqNo = command.seqNo();
    m_transfer.data = *reply.blockData;
    m_transfer.nBlocks = blocksFor(m_transfer.data.size(), v2BlockSize);
    m_transfer.next = -1;
    BasicHeader start = answerTo(command, m_uniqueId);
    start.setFlag(Bit::BLS, true);
    if (m_transfer.nBlocks > 0)
        start.setFlag(Bit::EXP, true);
    QByteArray size(4, '\0');
    storeLe<quint32>(size.data(), quint32(m_transfer.data.size()));
    start.addByteArray(m_faults.truncatedBlockStart ? size.left(2) : size + reply.payload);
    answers.append(start.data());
    if (m_transfer.nBlocks == 0)
        m_transfer.done = true;
    return remember(answers);
}

QList<QByteArray> DeviceEngine::blockMessageV2(const BasicHeader &message)
{
    const QByteArray payload = message.msgData();
    const auto block = readRecord<tV2BlockMsg>(payload);
    if (!block || message.seqNo() != m_transfer.seqNo)
        return {};

    if (m_transfer.direction == Direction::ToProgram) {
        // An acknowledgement naming the block wanted next.
        const int wanted = block->blockNo;
        if (wanted >= m_transfer.nBlocks) {
            m_transfer.done = true;
            return {};
        }
        if (wanted == m_transfer.next)
            return m_transfer.lastAnswers;
        m_transfer.next = wanted;
        if (countBlock())
            return {};
        QList<QByteArray> answers;
        const bool last = wanted + 1 == m_transfer.nBlocks;
        if (!m_transfer.faultUsed) {
            switch (m_faults.blockFault) {
            case BlockFault::None:
                break;
            case BlockFault::OutOfOrder:
                if (wanted + 1 < m_transfer.nBlocks) {
                    m_transfer.faultUsed = true;
                    answers.append(v2Block(wanted + 1));
                }
                break;
            case BlockFault::Repeated:
                m_transfer.faultUsed = true;
                answers.append(v2Block(wanted));
                break;
            case BlockFault::Oversized:
                if (last) {
                    m_transfer.faultUsed = true;
                    BasicHeader big(v2Block(wanted));
                    big.addByteArray(QByteArray(v2BlockSize + 1, 'o'));
                    return remember({big.data()});
                }
                break;
            case BlockFault::PastCount:
                if (last) {
                    m_transfer.faultUsed = true;
                    BasicHeader past = answerTo(m_transfer.v2Command, m_uniqueId);
                    past.setBlock({quint16(wanted), quint16(wanted)}, QByteArray(4, 'p'));
                    return remember({past.data()});
                }
                break;
            }
        }
        answers.append(v2Block(wanted));
        return remember(answers);
    }

    if (m_transfer.direction == Direction::FromProgram) {
        if (m_transfer.done || block->blockNo != m_transfer.next)
            return m_transfer.lastAnswers;
        m_transfer.data.append(payload.mid(tV2BlockMsg::byteSize));
        ++m_transfer.next;
        if (countBlock())
            return {};
        BasicHeader request = answerTo(m_transfer.v2Command, m_uniqueId);
        request.setBlock({quint16(m_transfer.next), quint16(m_transfer.nBlocks)}, {});
        request.setFlag(Bit::EXP, true);
        QList<QByteArray> answers{request.data()};
        if (m_transfer.next == m_transfer.nBlocks) {
            m_transfer.done = true;
            m_lastReceivedData = m_transfer.data;
            m_transfer.command.receivedData = m_transfer.data;
            answers.append(replyV2(m_transfer.v2Command, askResponder(m_transfer.command)));
        }
        return remember(answers);
    }
    return {};
}

QList<QByteArray> DeviceEngine::receiveV1(const QByteArray &datagram)
{
    if (datagram.startsWith(blockMark))
        return blockV1(datagram);
    RecordReader reader(datagram);
    if (reader.get<quint16>() == v1AckTag) {
        const auto pending = reader.get<quint64>();
        return reader.ok() ? ackV1(pending) : QList<QByteArray>();
    }
    return commandV1(datagram);
}

QList<QByteArray> DeviceEngine::commandV1(const QByteArray &datagram)
{
    RecordReader reader(datagram);
    quint8 component = 254;
    if (datagram.size() >= 16 && reader.get<quint16>() == v1PrefixTag) {
        component = reader.get<quint8>();
        reader.skip(1);
    } else {
        reader = RecordReader(datagram);
    }
    tDevParHeader record;
    reader(record);
    if (!reader.ok())
        return {};

    ReceivedCommand received{Version::V1, int(record.type), record.isRequest(), component, {}, {}};
    if (record.type == V1Param::Ping && record.value != v1FirmwareValue) {
        // The first data byte announces the message version: 0 for version 1.
        return {recordBytes(
            tHeaderResponse{0, tHeaderResponse::replyBit, m_uniqueId, record.seqNumber, {}})};
    }
    if (m_transfer.direction != Direction::None && m_transfer.seqNo == record.seqNumber)
        return m_transfer.lastAnswers;
    if (!record.isBlockTransfer())
        return {replyV1(received, record.seqNumber, askResponder(received))};

    m_transfer = Transfer();
    m_transfer.command = received;
    m_transfer.seqNo = record.seqNumber;
    if (record.isRequest()) {
        const Reply reply = askResponder(received);
        m_transfer.direction = Direction::ToProgram;
        m_transfer.data = reply.blockData.value_or(QByteArray()).left(64 * v1BlockSize);
        m_transfer.nBlocks = blocksFor(m_transfer.data.size(), v1BlockSize);
    } else {
        m_transfer.direction = Direction::FromProgram;
        m_transfer.nBlocks = std::min(64, blocksFor(record.value, v1BlockSize));
        m_transfer.data = QByteArray(qsizetype(m_transfer.nBlocks) * v1BlockSize, '\0');
    }
    m_transfer.pending = maskOf(m_transfer.nBlocks);
    QList<QByteArray> answers{maskV1(m_transfer.pending)};
    if (m_transfer.direction == Direction::FromProgram && m_transfer.nBlocks == 0) {
        m_transfer.done = true;
        m_lastReceivedData.clear();
        answers.append(replyV1(received, record.seqNumber, askResponder(received)));
    }
    return remember(answers);
}

QList<QByteArray> DeviceEngine::ackV1(quint64 pending)
{
    if (m_transfer.direction != Direction::ToProgram)
        return {};
    m_transfer.pending = pending & maskOf(m_transfer.nBlocks);
    if (m_transfer.pending == 0) {
        m_transfer.done = true;
        return remember({replyV1(m_transfer.command, m_transfer.seqNo, {})});
    }
    if (countBlock())
        return {};
    int index = std::countr_zero(m_transfer.pending);
    QList<QByteArray> answers;
    if (!m_transfer.faultUsed && m_faults.blockFault != BlockFault::None) {
        m_transfer.faultUsed = true;
        switch (m_faults.blockFault) {
        case BlockFault::None:
            break;
        case BlockFault::OutOfOrder:
            index = 63 - std::countl_zero(m_transfer.pending);
            break;
        case BlockFault::Repeated:
            answers.append(v1Block(index));
            break;
        case BlockFault::Oversized:
            return remember({v1Block(index, true)});
        case BlockFault::PastCount: {
            QByteArray past = blockMark;
            past.append(char(quint8(m_transfer.nBlocks)));
            past.append(QByteArray(v1BlockSize, 'p'));
            return remember({past});
        }
        }
    }
    answers.append(v1Block(index));
    return remember(answers);
}

QList<QByteArray> DeviceEngine::blockV1(const QByteArray &datagram)
{
    if (m_transfer.direction != Direction::FromProgram || datagram.size() < 8)
        return {};
    if (m_transfer.done)
        return m_transfer.lastAnswers;
    const int index = quint8(datagram.at(7));
    const QByteArray bytes = datagram.mid(8);
    if (index >= m_transfer.nBlocks || bytes.size() > v1BlockSize)
        return {};
    m_transfer.data.replace(qsizetype(index) * v1BlockSize, bytes.size(), bytes);
    if (index + 1 == m_transfer.nBlocks)
        m_transfer.data.truncate(qsizetype(index) * v1BlockSize + bytes.size());
    m_transfer.pending &= ~(quint64(1) << index);
    if (countBlock())
        return {};
    QList<QByteArray> answers{maskV1(m_transfer.pending)};
    if (m_transfer.pending == 0) {
        m_transfer.done = true;
        m_lastReceivedData = m_transfer.data;
        m_transfer.command.receivedData = m_transfer.data;
        answers.append(
            replyV1(m_transfer.command, m_transfer.seqNo, askResponder(m_transfer.command)));
    }
    return remember(answers);
}

QByteArray DeviceEngine::replyV2(const BasicHeader &command, const Reply &reply)
{
    BasicHeader answer = answerTo(command, m_uniqueId);
    answer.setSeqNo(replySeqNo(command.seqNo()));
    if (answer.isFlagSet(Bit::ANS))
        answer.setActionNo(quint8(std::max(m_actionNo, 0)));
    if (reply.error)
        answer.setError(*reply.error);
    answer.addByteArray(reply.payload);
    return answer.data();
}

QByteArray DeviceEngine::replyV1(const ReceivedCommand &command, quint16 seqNo, const Reply &reply)
{
    // Bit 14 set and bit 13 clear: success.
    const quint16 status = reply.error ? tHeaderResponse::replyBit : quint16(0xC000);
    tHeaderResponse response{quint16(command.msgType), status, m_uniqueId, replySeqNo(seqNo), {}};
    for (int i = 0; i < 2 && i < reply.payload.size(); ++i)
        response.data[size_t(i)] = quint8(reply.payload.at(i));
    return recordBytes(response);
}

QByteArray DeviceEngine::v2Block(int index)
{
    BasicHeader block = answerTo(m_transfer.v2Command, m_uniqueId);
    block.setBlock({quint16(index), quint16(m_transfer.nBlocks)},
                   m_transfer.data.mid(qsizetype(index) * v2BlockSize, v2BlockSize));
    block.setFlag(Bit::EXP, true);
    return block.data();
}

QByteArray DeviceEngine::v1Block(int index, bool oversized)
{
    QByteArray block = blockMark;
    block.append(char(quint8(index)));
    block.append(m_transfer.data.mid(qsizetype(index) * v1BlockSize, v1BlockSize));
    if (oversized)
        block.append(QByteArray(v1BlockSize, 'o'));
    return block;
}

QByteArray DeviceEngine::maskV1(quint64 pending) const
{
    QByteArray record;
    RecordWriter writer(record);
    writer(v1AckTag, pending, quint16(0));
    return record;
}

Reply DeviceEngine::askResponder(const ReceivedCommand &command)
{
    return m_responder ? m_responder->reply(command) : m_canned.reply(command);
}

quint16 DeviceEngine::replySeqNo(quint16 seqNo)
{
    if (m_faults.wrongSeqNoReplies > 0) {
        --m_faults.wrongSeqNoReplies;
        return quint16(seqNo + 1);
    }
    return seqNo;
}

bool DeviceEngine::countBlock()
{
    ++m_transfer.moved;
    if (m_faults.restartAfterBlocks < 0 || m_transfer.moved < m_faults.restartAfterBlocks)
        return false;
    // A restart: the device has no memory of the transfer.
    m_faults.restartAfterBlocks = -1;
    m_transfer = Transfer();
    return true;
}

QList<QByteArray> DeviceEngine::remember(QList<QByteArray> answers)
{
    m_transfer.lastAnswers = answers;
    return answers;
}

QList<QByteArray> DeviceEngine::deliver(const QList<QByteArray> &answers)
{
    QList<QByteArray> out;
    for (const QByteArray &answer : answers) {
        if (m_heldBack.isEmpty() && chance(m_faults.reorderRate)) {
            m_heldBack.append(answer);
            continue;
        }
        out.append(answer);
        if (chance(m_faults.duplicateRate))
            out.append(answer);
        out.append(m_heldBack);
        m_heldBack.clear();
    }
    if (m_faults.delayMs <= 0)
        return out;
    QTimer::singleShot(m_faults.delayMs, this, [this, out] {
        for (const QByteArray &datagram : out)
            emit sent(datagram);
    });
    return {};
}

bool DeviceEngine::chance(double rate)
{
    return rate > 0.0 && m_random.generateDouble() < rate;
}

} // namespace Lzk::FakeDevice
