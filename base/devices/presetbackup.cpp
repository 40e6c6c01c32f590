#include "presetbackup.h"

#include "device.h"
#include "presetlistsyncer.h"
#include "presetuploadscheduler.h"
#include "retrievepresetrequest.h"
#include "simplecommandrequest.h"
#include "submitpresetrequest.h"

#include <base/core/logging.h>
#include <base/presettree/dpreset.h>

#include <utility>

namespace Lzk {

PresetBackup::PresetBackup(QObject *parent)
    : QObject(parent)
{}

PresetBackup::~PresetBackup() = default;

void PresetBackup::downloadPresetsFrom(PresetListSyncer *syncer, quint8 component)
{
    // A second download must not count on from the first one's presets.
    clear();
    const PresetInfoList list = syncer->presetInfoList();
    if (list.componentCount() == 0) {
        qCWarning(lcDevice) << "Preset backup of" << syncer->technicalName()
                            << "refused: its preset list has no components";
        failDownloadLater();
        return;
    }
    if (component != allComponents && component >= list.componentCount()) {
        qCWarning(lcDevice) << "Preset backup of" << syncer->technicalName()
                            << "refused: no component" << component << "in its preset list";
        failDownloadLater();
        return;
    }
    const int n = list.sizeOnComponent(component == allComponents ? 0 : component);
    m_total = m_remaining = n + 1;

    RetrievePresetRequest *request = syncer->retrieveActivePreset(component);
    const QPointer<PresetListSyncer> guarded(syncer);
    connect(request, &AbstractRequest::finished, this, [this, request, guarded, component] {
        m_activePreset = request->takePresetUP().release();
        if (m_activePreset)
            m_activePreset->setParent(this);
        --m_remaining;
        continueDownloading(guarded.data(), component);
    });
    connect(request, &AbstractRequest::failed, this, [this] { emit downloadFailed(); });
    connect(request, &AbstractRequest::progressed, this, &PresetBackup::reportOperationProgress);
}

void PresetBackup::continueDownloading(PresetListSyncer *syncer, quint8 component)
{
    if (m_remaining <= 0) {
        emit downloadFinished();
        return;
    }
    if (!syncer) {
        qCWarning(lcDevice) << "Preset backup stopped: the device went away";
        emit downloadFailed();
        return;
    }
    RetrievePresetRequest *request = syncer->retrievePresetByPos(int(m_presets.size()), component);
    const QPointer<PresetListSyncer> guarded(syncer);
    connect(request, &AbstractRequest::finished, this, [this, request, guarded, component] {
        DPreset *preset = request->takePresetUP().release();
        if (preset) {
            preset->setParent(this);
            m_presets.append(preset);
        }
        --m_remaining;
        continueDownloading(guarded.data(), component);
    });
    connect(request, &AbstractRequest::failed, this, [this] { emit downloadFailed(); });
    connect(request, &AbstractRequest::progressed, this, &PresetBackup::reportOperationProgress);
}

void PresetBackup::failDownloadLater()
{
    QMetaObject::invokeMethod(this, &PresetBackup::downloadFailed, Qt::QueuedConnection);
}

void PresetBackup::restore(PresetListSyncer *syncer)
{
    restoreInternal(syncer, true);
}

void PresetBackup::resetAndRestore(PresetListSyncer *syncer)
{
    if (!m_activePreset) {
        // Erasing the device with nothing to write back would only lose its presets.
        qCWarning(lcDevice) << "Preset restore of" << syncer->technicalName()
                            << "refused: the backup holds nothing";
        giveUpRestore();
        return;
    }
    m_remaining = int(m_presets.size()) + 1;
    SimpleCommandRequest *erase = syncer->device()->eraseFlashMemory({});
    const QPointer<PresetListSyncer> guarded(syncer);
    connect(erase, &AbstractRequest::finished, this, [this, guarded] {
        if (guarded)
            restoreInternal(guarded.data(), false);
        else
            onUploadFailed(AbstractRequest::Aborted);
    });
    connect(erase, &AbstractRequest::failed, this, &PresetBackup::onUploadFailed);
}

void PresetBackup::restoreInternal(PresetListSyncer *syncer, bool byPosition)
{
    if (!m_activePreset) {
        qCWarning(lcDevice) << "Preset restore of" << syncer->technicalName()
                            << "refused: the backup holds nothing";
        giveUpRestore();
        return;
    }
    // Counted from what is held: a download that failed half-way holds fewer than it planned.
    m_total = m_remaining = int(m_presets.size()) + 1;

    trackSubmission(syncer->submitActivePreset(*m_activePreset, false, false));

    const PresetInfoList &list = syncer->presetInfoList();
    const int onDevice = list.componentCount() > 0 ? list.sizeOnComponent(0) : -1;
    qCDebug(lcDevice) << "Before restore:" << onDevice << "Presets in device library.";

    for (int i = 0; i < m_presets.size(); ++i) {
        const DPreset &preset = *m_presets.at(i);
        if (byPosition && i < onDevice) {
            trackSubmission(syncer->submitPresetByPos(i, preset));
            continue;
        }
        try {
            trackSubmission(syncer->submitNewPreset(preset, false, false));
        } catch (const SchedulePresetIdxFailed &) {
            qCWarning(lcDevice) << "Preset restore of" << syncer->technicalName()
                                << "stopped: no free preset slot for preset" << i;
            giveUpRestore();
            return;
        }
    }
}

void PresetBackup::trackSubmission(BasicRequest *request)
{
    m_pending.append(request);
    connect(request, &AbstractRequest::finished, this, &PresetBackup::onUpload);
    connect(request, &AbstractRequest::failed, this, &PresetBackup::onUploadFailed);
    connect(request, &AbstractRequest::progressed, this, &PresetBackup::reportOperationProgress);
}

void PresetBackup::onUpload()
{
    m_pending.removeAll(qobject_cast<BasicRequest *>(sender()));
    if (m_remaining < 0) {
        qCDebug(lcDevice)
            << "One preset has been restored, but another operation had already failed.";
        return;
    }
    if (--m_remaining == 0)
        emit restoreFinished();
}

void PresetBackup::onUploadFailed(AbstractRequest::FailureReason reason)
{
    m_pending.removeAll(qobject_cast<BasicRequest *>(sender()));
    qCDebug(lcDevice) << "Preset upload failed. Reason" << reason << ", tasks left" << m_remaining;
    if (m_remaining < 0)
        return;
    abortPending();
    emit restoreFailed();
}

void PresetBackup::giveUpRestore()
{
    abortPending();
    QMetaObject::invokeMethod(this, &PresetBackup::restoreFailed, Qt::QueuedConnection);
}

void PresetBackup::abortPending()
{
    // Set first: the aborted requests report back at once and must only be logged.
    m_remaining = -1;
    for (const QPointer<BasicRequest> &request : std::exchange(m_pending, {})) {
        if (request)
            request->abort();
    }
}

void PresetBackup::reportOperationProgress(double progress)
{
    if (m_total <= 0)
        return;
    emit operationProgressed((progress + m_total - m_remaining) / m_total);
}

void PresetBackup::processAllPresets(const std::function<void(DPreset *)> &process) const
{
    process(m_activePreset);
    for (DPreset *preset : m_presets)
        process(preset);
}

void PresetBackup::clear()
{
    for (DPreset *preset : std::exchange(m_presets, {}))
        preset->deleteLater();
    if (m_activePreset)
        m_activePreset->deleteLater();
    m_activePreset = nullptr;
    m_remaining = 0;
    m_total = 0;
}

} // namespace Lzk
