#pragma once

#include "abstractheader.h"
#include "devicecommand.h"

#include <QList>
#include <QObject>

class QTimer;

namespace Lzk {

class AbstractDataExchanger;

// The protocol object of one device: its command queue, one command in flight at a time,
// replies matched by sequence number, resends on silence, the device's unique id and its
// online state. Subclasses supply the message version.
class AbstractDEProtocol : public QObject
{
    Q_OBJECT
public:
    static constexpr int defaultConnectionTimeoutMs = 5000;
    static constexpr quint32 unknownUniqueId = 0xFFFFFFFF;
    // A command is sent once and resent this many times before it times out.
    static constexpr int maxResends = 3;

    explicit AbstractDEProtocol(AbstractDataExchanger *exchanger,
                                int connectionTimeoutMs = defaultConnectionTimeoutMs,
                                QObject *parent = nullptr);
    ~AbstractDEProtocol() override;

    void enqueue(const DeviceCommand &cmd);
    // Silent for a queued command. One in progress ends silently when the subclass can abort
    // it, else it times out at its next time-out instead of being resent.
    void cancelCmd(const DeviceCommand &cmd);
    void processIncomingData(const QByteArray &data);
    void notifyPing(quint32 uniqueId);
    bool isBusy() const;
    // For serial lines: the device never goes offline by silence.
    void disableConnectionTimeout();
    // Ends every pending command with a time-out; the transport calls it before dropping us.
    void prepareForDeletion();

    void proceedIfPossible();
    // Ends the command in progress without a signal and moves on.
    void allowToProceed();
    void forceCmdTimeout();
    void resetCmdTimeout();
    // Sends a command's message outside the queue, without a reply timer.
    void sendCmd(const DeviceCommand &cmd);
    void reportSignOfLife();

    quint32 uniqueId() const { return m_uniqueId; }
    int queuedCount() const { return int(m_cmdQueue.size()); }

    virtual AbstractHeader::ProtocolVersion protocolVersion() const = 0;

signals:
    void newProtocolStarted(Lzk::AbstractDEProtocol *proto, uint uniqueId, int version);
    void
    onlineStateChanged(Lzk::AbstractDEProtocol *proto, uint uniqueId, int version, bool isOnline);
    void cmdProgressed(Lzk::DeviceCommand cmd, double progress);
    void receivedResponse(Lzk::DeviceCommand cmd, Lzk::AbstractHeaderPtr header, QByteArray data);

protected:
    // False refuses the transfer: the command then times out at once without being sent.
    virtual bool initiateBlockTransfer(const DeviceCommand &cmd) = 0;
    virtual void resetBlockTransfer() = 0;
    // One received datagram as the header to consider for reporting, or null.
    virtual AbstractHeaderPtr processIncomingDataInternal(const QByteArray &data) = 0;
    virtual QByteArray blockTransferData(quint16 seqNo) const = 0;
    virtual bool abortCmdInProgress();
    virtual bool resendLastBlockIfApplicable() = 0;
    virtual bool readyToReport(const AbstractHeaderPtr &header) const = 0;
    virtual int currentTimeout_ms() const = 0;
    // Negative when the message version has no action numbers.
    virtual int actionNo() const = 0;

    void reportProgress(double progress);

    AbstractDataExchanger *exchanger() const { return m_exchanger; }
    const DeviceCommand &currentCmd() const { return m_currentCmd; }

private:
    class NotifyScope;

    void proceedToNextCmd();
    void finishCurrentCmd();
    // The command in progress and every queued one, first to last, all finished.
    QList<DeviceCommand> takePendingCmds();
    void onCmdTimeout();
    void resendLastPackage();
    void sendCurrentCmd();
    void onConnectionTimeout();
    void keepOnline();
    bool checkUniqueId(quint32 id);
    void reportResponse(const AbstractHeaderPtr &header);

    AbstractDataExchanger *m_exchanger = nullptr;
    QList<DeviceCommand> m_cmdQueue;
    DeviceCommand m_currentCmd;
    QTimer *m_cmdTimer = nullptr;        // child; runs exactly while a command is in progress
    QTimer *m_connectionTimer = nullptr; // child
    quint32 m_uniqueId = unknownUniqueId;
    bool m_connectionTimeoutEnabled = true;
    int m_resendCount = 0;
    int m_connectionTimeoutMs = defaultConnectionTimeoutMs;
    // Set once the current command got its final reply, so a repeated reply is not reported.
    bool m_currentAnswered = false;
    // Above zero while signals go out; the queue does not advance meanwhile.
    int m_notifyDepth = 0;
};

} // namespace Lzk
