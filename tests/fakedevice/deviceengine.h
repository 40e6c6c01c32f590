#pragma once

#include <base/protocol/abstractheader.h>
#include <base/protocol/basicheader.h>
#include <base/protocol/connectioninfo.h>
#include <base/protocol/deviceerror.h>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QRandomGenerator>

#include <memory>
#include <optional>

namespace Lzk::FakeDevice {

class MemoryExchanger;

// One command as the device understood it.
struct ReceivedCommand
{
    AbstractHeader::ProtocolVersion version = AbstractHeader::ProtocolVersion::V2;
    int msgType = 0; // message type, or the version-1 parameter
    bool isRequest = false;
    quint8 componentId = 0;
    QByteArray payload;      // behind the header (and the block size)
    QByteArray receivedData; // what the program sent by block transfer
};

// What the device answers to a command.
struct Reply
{
    QByteArray payload; // version 1 carries the first two bytes only
    // Sent back by block transfer when set (to requests only).
    std::optional<QByteArray> blockData;
    std::optional<DeviceError> error;
};

class AbstractResponder
{
public:
    virtual ~AbstractResponder();
    virtual Reply reply(const ReceivedCommand &command) = 0;
};

// A fixed reply per message type; device-data requests get a 68-byte record.
class CannedResponder final : public AbstractResponder
{
public:
    static constexpr int deviceDataSize = 68;
    static QByteArray deviceDataRecord();

    void setReply(AbstractHeader::ProtocolVersion version, int msgType, const Reply &reply);
    Reply reply(const ReceivedCommand &command) override;

private:
    QHash<QPair<int, int>, Reply> m_replies;
};

// Misbehaviour of the device's own blocks in a transfer it sends; each happens once per
// transfer.
enum class BlockFault {
    None,
    OutOfOrder, // a later block goes out first
    Repeated,   // a block goes out twice
    Oversized,  // a block longer than the block size
    PastCount,  // a block beyond the count of the transfer
};

struct DeviceFaults
{
    // Every distinct datagram is ignored the first k times it arrives.
    int dropFirstCopies = 0;
    // Answers leave this much later, through sent().
    int delayMs = 0;
    double duplicateRate = 0.0;
    // An answer held back until after the next one.
    double reorderRate = 0.0;
    // The next n final replies carry a sequence number one too high.
    int wrongSeqNoReplies = 0;
    // The device forgets a running transfer after this many blocks (negative: never).
    int restartAfterBlocks = -1;
    bool truncatedWait = false;
    bool truncatedBlockStart = false;
    BlockFault blockFault = BlockFault::None;
};

// The device side of the wire, without a transport: one datagram in, the device's answers
// out. Timers of its own send unsolicited messages and delayed answers through sent().
// Every datagram received is recorded.
class DeviceEngine final : public QObject
{
    Q_OBJECT
public:
    using Version = AbstractHeader::ProtocolVersion;
    static constexpr int v2BlockSize = 512;
    static constexpr int v1BlockSize = 504;

    explicit DeviceEngine(quint32 uniqueId,
                          Version version = Version::V2,
                          QObject *parent = nullptr);
    ~DeviceEngine() override;

    // Not owned; null returns to the canned replies.
    void setResponder(AbstractResponder *responder);
    CannedResponder &cannedResponder() { return m_canned; }
    void setFaults(const DeviceFaults &faults, quint32 seed);
    void setUniqueId(quint32 id) { m_uniqueId = id; }
    quint32 uniqueId() const { return m_uniqueId; }
    // Each command first gets a wait request of this many 10 ms units (0: none).
    void setWaitUnits(int units) { m_waitUnits = units; }
    // Replies with EXP set sent before each final reply.
    void setPartialReplies(int count) { m_partialReplies = count; }

    QList<QByteArray> receive(const QByteArray &datagram);
    const QList<QByteArray> &received() const { return m_received; }
    void clearReceived() { m_received.clear(); }
    // The data of the last finished transfer from the program.
    QByteArray lastReceivedData() const { return m_lastReceivedData; }
    int actionNo() const { return m_actionNo; }

    // A notification: advances the action number and carries it.
    void sendNotification(int msgType, const QByteArray &payload);
    // A message of its own every periodMs, until stopPeriodic().
    void startPeriodic(int msgType, const QByteArray &payload, int periodMs);
    void stopPeriodic();

    // Answers datagrams of `peer` and hands its own messages back through the exchanger.
    void attachTo(MemoryExchanger &exchanger, const ConnectionInfo &peer);

signals:
    void sent(const QByteArray &datagram);

private:
    enum class Direction { None, FromProgram, ToProgram };
    struct Transfer
    {
        Direction direction = Direction::None;
        BasicHeader v2Command;
        ReceivedCommand command;
        quint16 seqNo = 0;
        QByteArray data;
        int nBlocks = 0;
        int next = 0;        // version 2, from the program: the block wanted next
        quint64 pending = 0; // version 1: blocks still to move
        int moved = 0;
        bool faultUsed = false;
        bool done = false;
        QList<QByteArray> lastAnswers;
    };

    QList<QByteArray> receiveV2(const BasicHeader &message);
    QList<QByteArray> commandV2(const BasicHeader &command);
    QList<QByteArray> blockMessageV2(const BasicHeader &message);
    QList<QByteArray> receiveV1(const QByteArray &datagram);
    QList<QByteArray> commandV1(const QByteArray &datagram);
    QList<QByteArray> ackV1(quint64 pending);
    QList<QByteArray> blockV1(const QByteArray &datagram);

    QByteArray replyV2(const BasicHeader &command, const Reply &reply);
    QByteArray replyV1(const ReceivedCommand &command, quint16 seqNo, const Reply &reply);
    QByteArray v2Block(int index);
    QByteArray v1Block(int index, bool oversized = false);
    QByteArray maskV1(quint64 pending) const;
    Reply askResponder(const ReceivedCommand &command);
    quint16 replySeqNo(quint16 seqNo);
    // Counts a moved block; true when the device forgets the transfer now.
    bool countBlock();
    QList<QByteArray> remember(QList<QByteArray> answers);
    QList<QByteArray> deliver(const QList<QByteArray> &answers);
    bool chance(double rate);

    quint32 m_uniqueId;
    Version m_version;
    CannedResponder m_canned;
    AbstractResponder *m_responder = nullptr;
    DeviceFaults m_faults;
    QRandomGenerator m_random;
    int m_waitUnits = 0;
    int m_partialReplies = 0;
    int m_actionNo = -1;
    QList<QByteArray> m_received;
    QHash<QByteArray, int> m_copies;
    QList<QByteArray> m_heldBack;
    Transfer m_transfer;
    QByteArray m_lastReceivedData;
    QList<QObject *> m_periodic; // timers, children of this
};

} // namespace Lzk::FakeDevice
