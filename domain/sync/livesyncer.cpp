#include "livesyncer.h"

#include "liverequest.h"

#include <base/core/exception.h>
#include <base/devices/device.h>
#include <base/devices/directlyconnecteddevice.h>
#include <base/devices/presetlistsyncer.h>
#include <base/devices/simplecommandrequest.h>
#include <base/presettree/dpreset.h>
#include <base/presettree/treeitemdescription.h>
#include <base/presettree/treeitemerror.h>
#include <domain/core/logging.h>
#include <domain/livemode/livemodecommands.h>

#include <QMetaEnum>
#include <QTimer>

#include <utility>

namespace Lzl {

namespace {

QString changeTypeName(Lzk::ChangeType type)
{
    switch (type) {
    case Lzk::ChangeType::Add:
        return QStringLiteral("Add");
    case Lzk::ChangeType::Remove:
        return QStringLiteral("Remove");
    case Lzk::ChangeType::Other:
        return QStringLiteral("Other");
    }
    return QString::number(int(type));
}

const char *boolText(bool b)
{
    return b ? "true" : "false";
}

} // namespace

LiveSyncer::LiveSyncer(Lzk::DPreset *preset, Lzk::Device *device, QObject *parent)
    : QObject(parent)
    , m_preset(preset)
    , m_device(device)
    , m_collectTimer(new QTimer(this))
{
    m_collectTimer->setSingleShot(true);
    m_collectTimer->setInterval(collectIntervalMs);
    connect(m_collectTimer, &QTimer::timeout, this, &LiveSyncer::syncAllDirtyAddrs);
    connect(m_preset, &Lzk::DPreset::valueChanged, this, &LiveSyncer::onPresetValueChanged);
    connect(m_preset, &Lzk::DPreset::structureChanged, this, &LiveSyncer::onPresetStructureChanged);
    connect(m_preset, &Lzk::DPreset::presetAboutToChange, this, [this] {
        setState(Inactive, Regular);
    });
    // Other devices send no notifications.
    if (auto *direct = qobject_cast<Lzk::DirectlyConnectedDevice *>(m_device)) {
        connect(direct,
                &Lzk::DirectlyConnectedDevice::liveCmdGroupReceived,
                this,
                &LiveSyncer::onLiveCmdGroupReceived);
    }
}

void LiveSyncer::setActive(bool active)
{
    setState(active ? Idle : Inactive, Regular);
}

void LiveSyncer::setState(State state, Reason reason)
{
    if (state == m_state)
        return;
    m_state = state;
    emit syncStateChanged(state, reason);
}

void LiveSyncer::fail(Reason reason)
{
    abortAllPendingCmds();
    setState(Inactive, reason);
}

void LiveSyncer::abortAllPendingCmds()
{
    // Aborting ends a request at once, whose failure handling edits the list.
    const QList<Lzk::AbstractRequest *> pending = m_pending;
    for (Lzk::AbstractRequest *request : pending) {
        if (m_pending.contains(request))
            request->abort();
    }
    m_dirty.clear();
    m_collectTimer->stop();
}

void LiveSyncer::onPresetValueChanged(const Lzk::TIAddr &addr)
{
    if (m_state == Inactive || m_applying)
        return;
    const bool canHandle = isLiveModeRelevantV(addr, m_device->deviceData());
    qCDebug(lcDomainSync) << addr.toString() << "changed, canHandle:" << boolText(canHandle);
    if (!canHandle) {
        // What was collected before still goes when the timer runs out.
        setState(Inactive, Regular);
        return;
    }
    const DirtyEntry entry{addr, std::nullopt, {}};
    if (!m_dirty.contains(entry))
        m_dirty.append(entry);
    setState(Pending, Regular);
    if (!m_collectTimer->isActive())
        m_collectTimer->start();
}

void LiveSyncer::onPresetStructureChanged(const Lzk::TIAddr &addr,
                                          Lzk::ChangeType type,
                                          const Lzk::TIAddr &child)
{
    if (m_state == Inactive || m_applying)
        return;
    const bool canHandle = isLiveModeRelevantS(addr, type, child, m_device->deviceData());
    qCDebug(lcDomainSync) << addr.toString() << "structureChanged:" << changeTypeName(type)
                          << child.toString() << ", canHandle:" << boolText(canHandle);
    if (!canHandle) {
        setState(Inactive, Regular);
        return;
    }
    if (type == Lzk::ChangeType::Remove)
        adaptQueueAfterRemoveOf(addr.descendant(child));
    m_dirty.prepend(DirtyEntry{addr, type, child});
    m_collectTimer->stop();
    syncAllDirtyAddrs();
}

void LiveSyncer::adaptQueueAfterRemoveOf(const Lzk::TIAddr &removed)
{
    m_dirty.removeIf([&removed](const DirtyEntry &e) {
        return !e.change && (e.addr == removed || e.addr.isDescendantOf(removed));
    });
    const Lzk::TIAddr parent = removed.parent();
    const QString &tag = removed.lastTag();
    const int index = removed.lastIndex();
    for (DirtyEntry &e : m_dirty) {
        if (!(e.addr == parent || e.addr.isDescendantOf(parent)))
            continue;
        const int pos = e.addr.positionOf(tag);
        if (pos > index)
            e.addr = e.addr.cousin(tag, pos - 1);
    }
}

bool LiveSyncer::mayDelayRecompute(const Lzk::TIAddr &addr) const
{
    if (addr.size() < 2)
        return false;
    const Lzk::TIAddr parent = addr.parent();
    if (parent.lastTag() != QLatin1String("eq"))
        return false;
    for (const DirtyEntry &e : m_dirty) {
        if (e.addr == parent || e.addr.isDescendantOf(parent))
            return true;
    }
    return false;
}

void LiveSyncer::syncAllDirtyAddrs()
{
    // Builders read the preset and may refuse an item; nothing may leave the timer's slot.
    try {
        buildAndSendQueue();
    } catch (const Lzk::Exception &e) {
        qCWarning(lcDomainSync) << "Could not build live commands for"
                                << (m_device ? m_device->technicalName() : QString()) << ":"
                                << e.message() << "Losing sync.";
        fail(Failure);
    }
}

void LiveSyncer::buildAndSendQueue()
{
    Lzk::LiveCmdGroup accumulator;
    const auto flush = [this, &accumulator] {
        if (!accumulator.isEmpty())
            sendLiveCmds(std::exchange(accumulator, {}));
    };
    while (!m_dirty.isEmpty()) {
        const DirtyEntry entry = m_dirty.takeFirst();
        if (accumulator.size() >= maxCmdsPerRequest)
            flush();
        if (entry.change) {
            qCDebug(lcDomainSync) << "Preparing cmd for" << entry.addr.toString()
                                  << changeTypeName(*entry.change) << entry.child.toString();
            flush();
            sendLiveCmds(buildLiveModeCmdGroupS(entry.addr, *entry.change, entry.child, m_preset));
            continue;
        }
        const bool delay = mayDelayRecompute(entry.addr);
        qCDebug(lcDomainSync) << "Preparing cmd for" << entry.addr.toString()
                              << "delayRecompute=" << boolText(delay) << "...";
        auto [group, standalone] = buildLiveModeCmdGroupV(entry.addr, m_preset, delay);
        if (standalone) {
            flush();
            sendLiveCmds(group);
        } else {
            accumulator.append(group);
        }
    }
    flush();
}

void LiveSyncer::sendLiveCmds(const Lzk::LiveCmdGroup &group)
{
    qCDebug(lcDomainSync) << "Sending group of" << group.size() << "cmds";
    setState(Pending, Regular);
    Lzk::SimpleCommandRequest *request = Lzk::buildV2LiveRequest(m_device, group);
    m_pending.append(request);
    connect(request, &Lzk::AbstractRequest::finished, this, [this, request, group] {
        onLiveRequestFinished(request, group);
    });
    connect(request,
            &Lzk::AbstractRequest::failed,
            this,
            [this, request, group](Lzk::AbstractRequest::FailureReason reason) {
                onLiveRequestFailed(request, group, int(reason));
            });
    request->send();
}

void LiveSyncer::onLiveRequestFinished(Lzk::AbstractRequest *request,
                                       const Lzk::LiveCmdGroup &group)
{
    qCDebug(lcDomainSync) << Lzk::printV2LiveCmdGroup(group) << "finished";
    m_pending.removeAll(request);
    if (m_pending.isEmpty())
        setState(Idle, Regular);
    // The running preset now differs from its stored slot.
    if (Lzk::PresetListSyncer *syncer = m_device->presetListSyncer())
        syncer->notifyActivePresetSmudged();
}

void LiveSyncer::onLiveRequestFailed(Lzk::AbstractRequest *request,
                                     const Lzk::LiveCmdGroup &group,
                                     int reason)
{
    qCDebug(lcDomainSync) << Lzk::printV2LiveCmdGroup(group) << "FAILED, reason:" << reason;
    m_pending.removeAll(request);
    abortAllPendingCmds();
    setState(Inactive, Failure);
}

void LiveSyncer::onLiveCmdGroupReceived(const Lzk::LiveCmdGroup &group)
{
    if (m_state == Inactive)
        return;
    if (m_state == Pending)
        qCDebug(lcDomainSync) << "Received LiveCmdGroup while" << m_dirty.size() << "CmdsQueued...";
    for (const Lzk::LiveCmd &cmd : group) {
        m_applying = true;
        applyReceived(cmd);
        m_applying = false;
    }
}

void LiveSyncer::applyReceived(const Lzk::LiveCmd &cmd)
{
    const Lzk::TIAddr addr = Lzk::addressFromMsg(cmd.first);
    if (addr.isEmpty()) {
        qCWarning(lcDomainSync) << "Notification without address from" << m_device->technicalName()
                                << ". Losing sync.";
        fail(Failure);
        return;
    }
    const QString tag = addr.lastTag();
    const quint32 value = cmd.first.value;
    const Lzk::TreeItemDescription *description = m_preset->itemDescriptionByTag(tag);
    try {
        if (description && !description->connections().isEmpty()) {
            // A container item: the value is a special value about its children.
            const Lzk::TIAddr parent = addr.parent();
            switch (value) {
            case 0: {
                Lzk::TreeItem *parentItem = m_preset->itemForAddress(parent);
                parentItem->removeChild(parentItem->child(tag, addr.lastIndex()));
                break;
            }
            case 1:
                m_preset->itemForAddress(parent)->createChild(tag);
                break;
            case 2:
                abortAllPendingCmds();
                setState(Inactive, DeviceResync);
                break;
            default:
                qCWarning(lcDomainSync)
                    << "Unsupported SpecialVal" << value << "for" << addr.toString();
                abortAllPendingCmds();
                setState(Inactive, Failure);
                break;
            }
            return;
        }
        if (!m_preset->hasAddress(addr)) {
            qCWarning(lcDomainSync)
                << "Notification for unknown addr:" << addr.toString() << "Losing sync.";
            abortAllPendingCmds();
            setState(Inactive, Failure);
            return;
        }
        if (cmd.first.controlFlags & Lzk::tV2LiveCommandMsg::textPayloadBit) {
            m_preset->writeValue(addr, QString::fromLatin1(cmd.second), true);
            return;
        }
        Lzk::TreeItem *item = m_preset->itemForAddress(addr);
        // Device input: check the value before it reaches the preset, which does not.
        const int binary = static_cast<qint32>(value);
        const Lzk::TreeItemDescription *itemDescription = item->description();
        if (!itemDescription->isLegalValue(itemDescription->variantFromBinaryValue(binary)))
            throw Lzk::IllegalItemData(QVariant(binary), tag);
        item->setDataFromBinaryImported(binary);
    } catch (const Lzk::IllegalItemData &e) {
        qCWarning(lcDomainSync) << "Received liveCmd contained illegal value:" << e.message();
        fail(Failure);
    } catch (const Lzk::Exception &e) {
        qCWarning(lcDomainSync) << "Failed processing EQ notification:" << e.message();
        fail(Failure);
    }
}

void LiveSyncer::sendBrokenMsg()
{
    qCWarning(lcDomainSync) << "Throwing a spanner in the works...";
    const Lzk::TIAddr addr{"device", "gain", "input"};
    sendLiveCmds({Lzk::buildV2LiveCmdFromValue(addr, 666, false)});
}

} // namespace Lzl
