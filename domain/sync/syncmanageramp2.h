#pragma once

#include "livesyncer.h"
#include "syncmanagerbase.h"

#include <base/presetlists/poweramppresetinfolist.h>
#include <base/presetlists/xoverpresetinfolist.h>
#include <domain/presetcontexts/presetprovider.h>

#include <QElapsedTimer>
#include <QList>
#include <QPointer>

#include <memory>

namespace Lzk {
class ModelConfigRepo;
class PresetListSyncerAmp2;
class SubmitPresetRequest;
class TreeItemDescription;
} // namespace Lzk

namespace Lzl {

class GlobalPresetContext;

// The sync manager of an Amp2 device: device data and name, the two uptime counters, the user,
// crossover and power-amp preset lists, and the active preset, read whole into the working
// preset and then kept live through the live syncer. Also stores presets into the device's
// slots, recalls them and deletes crossover presets.
class SyncManagerAmp2 final : public SyncManagerBase
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Type is created when device found online, not on demand!")
public:
    // Two counters in seconds, in the device's order; the program advances both alike.
    struct Uptime
    {
        qint64 first = 0;
        qint64 second = 0;

        Uptime operator+(qint64 seconds) const { return {first + seconds, second + seconds}; }
        friend bool operator==(const Uptime &, const Uptime &) = default;
    };

    SyncManagerAmp2(Lzk::DPreset *preset,
                    Lzk::Device *device,
                    const Lzk::ModelConfigRepo *repo,
                    QObject *parent = nullptr);
    ~SyncManagerAmp2() override;

    static bool matchesDtiStatic(Lzk::DeviceTypeId dti);

    void resyncPreset(Callback onDone, Callback onFail, bool force) override;
    const Lzk::PresetDescription *userPresetDescription() const override;
    QList<LinkCategory> supportedCategories() const override;
    QString presetNamingSuggestion() const override;
    Lzk::AbstractRequest *submitCurrentAsNewPreset(const QString &name) override;
    Lzk::AbstractRequest *submitNewPreset(std::unique_ptr<Lzk::DPreset> preset) override;
    Lzk::AbstractRequest *submitNewRawPreset(const QList<QByteArray> &images, bool user) override;
    // Not offered here: an Amp2 device's input lives in its preset. Returns null.
    Lzk::AbstractRequest *submitUserInput(const UserInputChoice &input) override;
    bool matchesDti(Lzk::DeviceTypeId dti) const override { return matchesDtiStatic(dti); }
    Lzk::DeviceRequest *selectPresetInternal(const Lzk::PresetInfoList::Index &idx) override;

    bool hasAmpPresets() const;
    int nChannelsMax() const;
    std::shared_ptr<GlobalPresetContext> presetContext() const { return m_presetContext; }
    const Lzk::TreeItemDescription *itemDescriptionByTag(const QString &tag) const;
    Lzk::XoverPresetInfoList xoverPresetInfoList() const;
    Lzk::PowerAmpPresetInfoList powerAmpPresetInfoList() const;
    Lzk::BrandMap xoverBrandMap() const;
    Uptime uptime() const;
    Lzk::DPreset *workingPreset() const { return m_preset; }
    LiveSyncer *liveSyncer() const { return m_liveSyncer; }
    bool presetSyncOngoing() const { return m_presetSyncOngoing; }
    bool presetUnreadable() const { return m_presetUnreadable; }

    void submitName(const QString &name);
    Lzk::AbstractRequest *syncPresetToDevice(bool external);
    void cancelOngoingPresetSync();
    void notifyPresetSyncBegin();
    void notifyPresetSyncFinish();
    void notifyPresetSyncFail(bool unreadable);
    void updatePresetSyncState();
    void sendBrokenMsg();

    // Preset slots.
    void overwriteCurrentPreset();
    void connectToSilentRecall(Lzk::SubmitPresetRequest *request);
    void submitNewPresetAndRecall(std::unique_ptr<Lzk::DPreset> preset);
    void deleteXovers(const QList<Lzk::PresetInfoList::Index> &indexes,
                      std::function<void()> onDone,
                      std::function<void()> onFail);
    void registerExternalSyncRequest(Lzk::AbstractRequest *request, double weight);

signals:
    void xoverPresetInfoListChanged();
    void powerAmpPresetInfoListChanged();

protected:
    void updateSyncLevelHook() override;
    void resyncPresetList() override;
    void resyncDeviceData() override;
    void resyncXoverPresetInfoList() override;
    void resyncPowerAmpPresetInfoList() override;

private:
    void updateContextMini();
    void updateBufferFromDeviceData();
    void updateUptimes();
    void updateXoverListSyncState();
    void updatePowerAmpListSyncState();
    void notifyCurrentPresetChange();
    void onSyncerStateChanged(LiveSyncer::State state, LiveSyncer::Reason reason);
    void onPresetRetrieved(const Lzk::DPreset *retrieved,
                           const Callback &onDone,
                           const Callback &onFail);
    void clearFlags();
    void attachSilentRecall(Lzk::SubmitPresetRequest *request);
    void abortErasures();

    Lzk::DPreset *m_preset = nullptr;              // not owned
    Lzk::PresetListSyncerAmp2 *m_syncer = nullptr; // child of the device
    LiveSyncer *m_liveSyncer = nullptr;            // child
    std::shared_ptr<GlobalPresetContext> m_presetContext;
    QPointer<Lzk::AbstractRequest> m_nameRequestSubmit;
    QPointer<Lzk::AbstractRequest> m_reloadRequest;
    QPointer<Lzk::AbstractRequest> m_presetSubmit;
    QPointer<Lzk::AbstractRequest> m_presetRetrieval;
    QList<QPointer<Lzk::AbstractRequest>> m_pendingXoverErasures;
    QPointer<Lzk::AbstractRequest> m_activePresetStateRequest;
    QPointer<Lzk::AbstractRequest> m_presetListRequest;
    Uptime m_uptimeBase;
    QElapsedTimer m_lastUptimeReport;
    QElapsedTimer m_offlineSince;
    bool m_presetSyncOngoing = false;
    bool m_presetUnreadable = false;
    bool m_recallAfterSubmit = false;
};

} // namespace Lzl
