#pragma once

#include "abstractpresetrecaller.h"

#include <base/device/deviceids.h>
#include <base/presetlists/presetinfolist.h>
#include <base/protocol/commands/commandflags.h>

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

namespace Lzk {

class AbstractRequest;
class ActivePresetIdRequest;
class Device;
class DeviceData;
class DeviceDataExtension;
class DPreset;
struct PresetFallbackMapEntry;
class RetrievePresetListRequest;
class RetrievePresetRequest;
class SimpleCommandRequest;
class SubmitPresetRequest;

// The program's copy of one device's preset list and active-preset state, and the one way to
// write, read, recall, reorder and erase presets on that device. Each operation returns the
// request it started; every write is followed by a read that brings the copy in line again.
// What differs between device families is left to the hooks.
class PresetListSyncer : public QObject, public AbstractPresetRecaller
{
    Q_OBJECT
public:
    using Index = PresetInfoList::Index;

    // The syncer becomes a child of the device.
    explicit PresetListSyncer(Device *device);
    ~PresetListSyncer() override;

    virtual AbstractRequest *resyncAllPresetLists();
    virtual Index startupIdx(const DeviceData &data) const = 0;
    // Throws SchedulePresetIdxFailed when no index is free.
    virtual Index scheduleNewIdx(bool userPreset) = 0;
    // defer: the caller reads the lists itself after a batch of writes.
    virtual void registerEraseReq(SimpleCommandRequest *request, const Index &index, bool defer)
        = 0;
    virtual void registerReorderReq(SimpleCommandRequest *request) = 0;
    virtual void registerSubmitReq(SubmitPresetRequest *request, PresetTypeId typeId, bool defer)
        = 0;
    // The device's preset libraries or settings were erased.
    virtual void notifyFlashReset() = 0;
    // The live preset was erased or rewritten.
    virtual void notifyActivePresetReset();

    // A position outside the list yields a request that fails with ErrorProcessing on the next
    // pass; nothing is sent then.
    SubmitPresetRequest *submitPresetByPos(int position, const DPreset &preset);
    SubmitPresetRequest *submitPresetToIdx(const DPreset &preset, const Index &index, bool defer);
    // Both throw SchedulePresetIdxFailed before any request exists.
    SubmitPresetRequest *submitNewPreset(const DPreset &preset, bool userPreset, bool defer);
    SubmitPresetRequest *submitNewRawPreset(const QList<QByteArray> &binaries, bool userPreset);
    SubmitPresetRequest *
    submitRawPresetToIdx(const QList<QByteArray> &binaries, const Index &index, bool defer);
    // Writes the live slot; reserves no index and calls no hook.
    SubmitPresetRequest *submitActivePreset(const DPreset &preset, bool userPreset, bool external);

    RetrievePresetRequest *retrieveActivePreset(quint8 component);
    // Component 254 takes the index from the first component's list. Out of range as above.
    RetrievePresetRequest *retrievePresetByPos(int position, quint8 component);
    RetrievePresetRequest *retrievePresetByIdx(const Index &index, quint8 component);
    // Every component, joined into one preset. Out of range as above.
    RetrievePresetRequest *retrieveMultiPresetByPos(int position);
    RetrievePresetRequest *retrieveActiveMultiPreset();
    RetrievePresetRequest *retrieveMultiPresetByIdx(const Index &index);

    // A position outside the list recalls the live slot.
    SimpleCommandRequest *recallPresetByPos(int position, PresetRecallFlags flags);
    SimpleCommandRequest *recallPresetByIdx(const Index &index, PresetRecallFlags flags) override;
    // Index bytes in the new order; only the low byte of each value counts.
    SimpleCommandRequest *reorderPresets(const QList<int> &order, bool flag);
    SimpleCommandRequest *erasePresetByIdx(const Index &index, bool defer, quint8 component);

    RetrievePresetListRequest *resyncPresetList();
    ActivePresetIdRequest *resyncActivePresetState();
    void setActivePreset(const Index &index, const Index &baseIndex, bool dirty);
    // The active preset was changed after its recall.
    void notifyActivePresetSmudged();

    const PresetInfoList &presetInfoList() const { return m_presetInfoList; }
    const QList<PresetFallbackMapEntry> &presetFallbackMap() const { return m_presetFallbackMap; }
    std::optional<quint8> presetLibVersion() const { return m_presetLibVersion; }
    std::optional<Index> activeIdx() const override { return m_idx; }
    std::optional<Index> baseIdx() const { return m_baseIdx; }
    bool isDirty() const override { return m_dirty; }
    int activePresetPosition() const;
    int activeBasePresetPosition() const;
    int startupPresetPosition() const;
    AbstractRequest *ongoingActivePresetStateReq() const;
    QString technicalName() const;
    QString deviceName() const;
    DeviceData deviceData() const;
    DeviceDataExtension deviceDataExtension() const;
    bool isOnline() const;
    Device *device() const { return m_device; }

signals:
    void presetListRetrievalFailed();
    void retrievedPresetList(Lzk::Device *dev);
    void activePresetReferenceChanged(int pos, bool dirty);
    void activePresetChanged();

protected:
    // Kinds of reads that wait for the device to be back.
    enum ReadKey { PresetListRead = 0, XoverListRead = 1, PowerAmpListRead = 2 };

    // Reads that follow a submission. One whose device is gone, or that times out, runs again
    // once the device is back; key keeps one pending read per kind.
    void readWhenOnline(int key, const std::function<AbstractRequest *()> &read);

private:
    void onPresetListRequestFinished(RetrievePresetListRequest *request);
    void onOnlineStateChanged();
    int positionOf(const std::optional<Index> &index) const;
    // The index of the first component at position, when the position exists.
    std::optional<Index> idxAtPos(int position) const;
    RetrievePresetRequest *failedRetrieve(int position, std::optional<quint8> component);

    Device *m_device; // the parent
    PresetInfoList m_presetInfoList;
    QList<PresetFallbackMapEntry> m_presetFallbackMap;
    std::optional<Index> m_idx;
    std::optional<Index> m_baseIdx;
    std::optional<quint8> m_presetLibVersion;
    bool m_dirty = false;
    QPointer<AbstractRequest> m_ongoingActivePresetStateReq;
    QHash<int, std::function<AbstractRequest *()>> m_readsWhenOnline;
};

} // namespace Lzk
