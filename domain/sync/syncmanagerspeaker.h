#pragma once

#include "syncmanagerbase.h"

#include <base/device/devicespecmini.h>

#include <QList>
#include <QPointer>

#include <functional>

namespace Lzk {
class DPreset;
class SubmitPresetRequest;
class PresetListSyncer;
} // namespace Lzk

namespace Lzl {

// The sync manager of a loudspeaker with built-in DSP. It has no live syncer: a change of the
// working preset only marks the preset out of step, and the whole preset goes up on request.
// Preset reads are shared: callers queue callbacks that the running read answers.
class SyncManagerSpeaker : public SyncManagerBase
{
    Q_OBJECT
public:
    SyncManagerSpeaker(Lzk::DPreset *workingPreset, Lzk::Device *device, QObject *parent = nullptr);
    ~SyncManagerSpeaker() override;

    static bool matchesDtiStatic(Lzk::DeviceTypeId dti);

    void resyncPreset(Callback onSuccess, Callback onFailure, bool failOnCancel) override;
    const Lzk::PresetDescription *userPresetDescription() const override;
    QList<LinkCategory> supportedCategories() const override;
    QString presetNamingSuggestion() const override;
    Lzk::AbstractRequest *submitCurrentAsNewPreset(const QString &name) override;
    Lzk::AbstractRequest *submitNewPreset(std::unique_ptr<Lzk::DPreset> preset) override;
    Lzk::AbstractRequest *submitNewRawPreset(const QList<QByteArray> &parts, bool flag) override;
    Lzk::AbstractRequest *submitUserInput(const UserInputChoice &input) override;
    bool matchesDti(Lzk::DeviceTypeId dti) const override { return matchesDtiStatic(dti); }
    Lzk::DeviceRequest *selectPresetInternal(const Lzk::PresetInfoList::Index &idx) override;

    // Uploads the working preset as the device's active preset. external: the syncer does not
    // announce the change, so this manager decides the preset state when the upload ends.
    Lzk::AbstractRequest *syncPresetToDevice(bool external);
    // Throws Lzk::IllegalDeviceName before anything is sent.
    void submitName(const QString &name);

    Lzk::DPreset *workingPreset() const { return m_workingPreset; }

    void onSpeakerDeviceDataChanged();
    void notifyCurrentPresetChange();
    void maybeSetDevDataLinkStateInSync();

protected:
    void resyncPresetList() override;
    void resyncDeviceData() override;

private:
    void resyncPresetInternal();
    void onReadFinished();
    void onReadFailed(Lzk::AbstractRequest::FailureReason reason);
    void cancelOngoingPresetSync(bool failQueued);
    void onSyncSuccess();
    void onSyncFailure();
    void answerQueued(QList<Callback> &chosen);
    void onWorkingPresetChanged(const Lzk::TIAddr &addr);
    void onNewPresetUploaded(Lzk::AbstractRequest *upload);
    // Marks the list syncing around an upload into a new slot; rethrows a failure to find one.
    Lzk::SubmitPresetRequest *
    startNewSlotUpload(const std::function<Lzk::SubmitPresetRequest *()> &start);

    Lzk::Device *m_device;                     // not owned
    Lzk::PresetListSyncer *m_presetListSyncer; // not owned
    Lzk::DPreset *m_workingPreset;             // owned by the device manager
    Lzk::DeviceSpecMini m_componentSpec;
    QPointer<Lzk::AbstractRequest> m_nameReq;
    QPointer<Lzk::AbstractRequest> m_deviceDataReq;
    QPointer<Lzk::AbstractRequest> m_userInputReq;
    QPointer<Lzk::AbstractRequest> m_presetSubmitReq;
    QPointer<Lzk::AbstractRequest> m_presetReadReq;
    QPointer<Lzk::AbstractRequest> m_activePresetStateReq;
    QPointer<Lzk::AbstractRequest> m_presetListReq;
    QList<Callback> m_successCallbacks;
    QList<Callback> m_failureCallbacks;
    bool m_recallAfterUpload = false;
    bool m_failOnCancel = false;
};

} // namespace Lzl
