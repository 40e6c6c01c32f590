#pragma once

#include <base/presettree/tiaddr.h>
#include <base/presettree/treeitem.h>
#include <base/protocol/commands/livecommands.h>

#include <QList>
#include <QObject>

#include <optional>

class QTimer;

namespace Lzk {
class AbstractRequest;
class Device;
class DPreset;
} // namespace Lzk

namespace Lzl {

// Keeps the device's running preset in step with the working preset while the user edits:
// value changes are collected for 120 ms from the first one of a batch and sent in requests
// of at most 10 commands, structure changes go at once and first, and groups the device sends
// on its own are applied to the working preset without being echoed.
class LiveSyncer final : public QObject
{
    Q_OBJECT
public:
    enum State { Inactive = 0, Idle = 1, Pending = 2 };
    Q_ENUM(State)
    enum Reason { Failure = 0, DeviceResync = 1, Regular = 2 };
    Q_ENUM(Reason)

    static constexpr int collectIntervalMs = 120;
    static constexpr int maxCmdsPerRequest = 10;

    LiveSyncer(Lzk::DPreset *preset, Lzk::Device *device, QObject *parent = nullptr);

    State state() const { return m_state; }
    void setActive(bool active);
    void setState(State state, Reason reason);
    void fail(Reason reason);
    void abortAllPendingCmds();
    void sendBrokenMsg();
    void sendLiveCmds(const Lzk::LiveCmdGroup &group);
    void syncAllDirtyAddrs();
    bool mayDelayRecompute(const Lzk::TIAddr &addr) const;
    void adaptQueueAfterRemoveOf(const Lzk::TIAddr &removed);

    void onPresetValueChanged(const Lzk::TIAddr &addr);
    void onPresetStructureChanged(const Lzk::TIAddr &addr,
                                  Lzk::ChangeType type,
                                  const Lzk::TIAddr &child);
    void onLiveCmdGroupReceived(const Lzk::LiveCmdGroup &group);

    int nQueued() const { return int(m_dirty.size()); }
    int nPendingRequests() const { return int(m_pending.size()); }

signals:
    void syncStateChanged(Lzl::LiveSyncer::State state, Lzl::LiveSyncer::Reason reason);

private:
    struct DirtyEntry
    {
        Lzk::TIAddr addr;
        std::optional<Lzk::ChangeType> change; // empty for a value change
        Lzk::TIAddr child;                     // relative to addr; empty for a value change

        friend bool operator==(const DirtyEntry &, const DirtyEntry &) = default;
    };

    void applyReceived(const Lzk::LiveCmd &cmd);
    void buildAndSendQueue();
    void onLiveRequestFinished(Lzk::AbstractRequest *request, const Lzk::LiveCmdGroup &group);
    void
    onLiveRequestFailed(Lzk::AbstractRequest *request, const Lzk::LiveCmdGroup &group, int reason);

    Lzk::DPreset *m_preset = nullptr; // not owned
    Lzk::Device *m_device = nullptr;  // not owned
    State m_state = Inactive;
    QList<DirtyEntry> m_dirty;
    QList<Lzk::AbstractRequest *> m_pending;
    QTimer *m_collectTimer = nullptr; // child
    bool m_applying = false;
};

} // namespace Lzl
