#pragma once

#include "livesyncer.h"
#include "syncmanagerbase.h"

#include <base/requests/basicrequest.h>

#include <QPointer>

#include <memory>
#include <optional>

class QTimer;

namespace Lzk {
class RetrievePresetRequest;
class SubmitPresetRequest;
} // namespace Lzk

namespace Lzl {

class UserPresetContext;

// Sync manager of a ZPR amplifier module. Its working preset is a user preset (changes on a
// base preset stored on the device); the base preset lives in the working preset's context.
// Besides the preset it mirrors master gain and mute, the user input, the name, the device data
// and the preset list. Of each kind of request only the newest one counts.
class SyncManagerAmp final : public SyncManagerBase
{
    Q_OBJECT
public:
    static constexpr int masterGainIntervalMs = 100;

    SyncManagerAmp(Lzk::DPreset *workingPreset, Lzk::Device *device, QObject *parent = nullptr);
    ~SyncManagerAmp() override;

    static bool matchesDtiStatic(Lzk::DeviceTypeId dti);

    void resyncPreset(Callback onSuccess, Callback onFailure, bool force) override;
    const Lzk::PresetDescription *userPresetDescription() const override;
    QList<LinkCategory> supportedCategories() const override;
    QString presetNamingSuggestion() const override;
    Lzk::AbstractRequest *submitCurrentAsNewPreset(const QString &name) override;
    Lzk::AbstractRequest *submitNewPreset(std::unique_ptr<Lzk::DPreset> preset) override;
    Lzk::AbstractRequest *submitNewRawPreset(const QList<QByteArray> &parts, bool flag) override;
    Lzk::AbstractRequest *submitUserInput(const UserInputChoice &input) override;
    bool matchesDti(Lzk::DeviceTypeId dti) const override { return matchesDtiStatic(dti); }
    Lzk::DeviceRequest *selectPresetInternal(const Lzk::PresetInfoList::Index &idx) override;

    void submitMasterGainMute(double gainDb, bool mute);
    // Throws IllegalDeviceName before anything is aborted or sent.
    void submitName(const QString &name);
    void submitNewPresetAndRecall(std::unique_ptr<Lzk::DPreset> preset);

    void resyncPresetToDevice();
    void overwriteCurrentPreset();
    void connectToSilentRecall(Lzk::SubmitPresetRequest *upload);
    void sendBrokenMsg();
    // Throws Pup::UserPresetError; lets ChildNotFoundError pass.
    void updateBasePreset(std::unique_ptr<Lzk::DPreset> basePreset,
                          const Lzk::DPreset *livePreset,
                          const Lzk::PresetInfoList::Index &baseIdx);

    double masterGainDb() const { return m_masterGainDb; }
    bool masterMute() const { return m_masterMute; }
    Lzk::UserInputType userInput() const { return m_userInput; }
    bool isPresetSyncInProgress() const { return m_presetSyncInProgress; }
    LiveSyncer *liveSyncer() const { return m_liveSyncer; }
    Lzk::DPreset *workingPreset() const { return m_workingPreset; }
    const std::shared_ptr<UserPresetContext> &userPresetContext() const { return m_context; }

    void updateBufferFromDeviceData();
    void updatePresetIndex();
    void updateContextMini();
    void sendMasterGainNow();
    void maybeSetDevDataLinkStateInSync();
    void notifyCurrentPresetChange();
    void updatePresetSyncState();
    void notifyPresetSyncFinish();
    void notifyPresetSyncFail();

    // The records this manager writes into the device data extension.
    static QByteArray masterGainRecord(int binaryGain, bool mute);
    static QByteArray userInputRecord(Lzk::UserInputType input);

signals:
    void userInputChanged(Lzk::UserInputType input);
    void masterGainChanged(double gain, bool mute);
    void syncFailed(Lzl::SyncFail errorCode, Lzk::BasicRequest::FailureReason reason);

protected:
    void resyncPresetList() override;
    void resyncDeviceData() override;

private:
    Lzk::AbstractRequest *startPresetSubmission(std::unique_ptr<Lzk::DPreset> preset);
    void notifyPresetSyncBegin();
    void endPresetSyncWithFailure();
    void connectUploadEnd(Lzk::SubmitPresetRequest *upload);
    void onUploadFinished(const Lzk::PresetInfoList::Index &written);
    void onLivePresetRead(Lzk::RetrievePresetRequest *read,
                          const std::optional<Lzk::PresetInfoList::Index> &capturedIdx,
                          bool capturedDirty,
                          Token placeholder,
                          const Callback &onSuccess,
                          const Callback &onFailure);
    void onBasePresetRead(Lzk::RetrievePresetRequest *read,
                          const Lzk::DPreset *livePreset,
                          const Callback &onSuccess,
                          const Callback &onFailure);
    void presetReadFailed(Token placeholder, const Callback &onFailure);
    static QString describeState(const std::optional<Lzk::PresetInfoList::Index> &idx, bool dirty);

    Lzk::Device *m_device = nullptr;                     // not owned
    Lzk::PresetListSyncer *m_presetListSyncer = nullptr; // not owned
    Lzk::DPreset *m_workingPreset = nullptr;             // owned by the device manager
    std::shared_ptr<UserPresetContext> m_context;        // shared with the working preset
    LiveSyncer *m_liveSyncer = nullptr;                  // child
    QTimer *m_masterGainTimer = nullptr;                 // child
    bool m_presetSyncInProgress = false;
    bool m_recallAfterUpload = false;
    double m_masterGainDb = 0.0;
    bool m_masterMute = true;
    Lzk::UserInputType m_userInput{};
    QPointer<Lzk::AbstractRequest> m_nameRequest;
    QPointer<Lzk::AbstractRequest> m_userInputRequest;
    QPointer<Lzk::AbstractRequest> m_masterGainRequest;
    QPointer<Lzk::AbstractRequest> m_activePresetStateRequest;
    QPointer<Lzk::AbstractRequest> m_presetListRequest;
    QPointer<Lzk::AbstractRequest> m_deviceDataRequest;
};

} // namespace Lzl
