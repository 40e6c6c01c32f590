#pragma once

#include <base/requests/abstractrequest.h>

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

namespace Lzk {

class BasicRequest;
class DPreset;
class PresetListSyncer;

// Keeps a copy of a device's active preset and stored presets in memory and writes them back
// later, for example around a firmware update. Works one retrieve at a time while downloading;
// a restore issues all submissions at once and ends at the first failure.
class PresetBackup final : public QObject
{
    Q_OBJECT
public:
    // Counts through the whole preset list, taken from its first component.
    static constexpr quint8 allComponents = 254;

    explicit PresetBackup(QObject *parent = nullptr);
    ~PresetBackup() override;

    void downloadPresetsFrom(PresetListSyncer *syncer, quint8 component);
    // Stored presets go back to their former positions where the device still has them.
    void restore(PresetListSyncer *syncer);
    // Erases the device's flash first, then writes every preset back as a new one.
    void resetAndRestore(PresetListSyncer *syncer);
    // The active preset first (null when none is held), then the stored ones in list order.
    void processAllPresets(const std::function<void(DPreset *)> &process) const;
    // Pending submissions are left alone.
    void clear();
    bool isEmpty() const { return !m_activePreset && m_remaining == 0; }

    int remaining() const { return m_remaining; }
    int total() const { return m_total; }
    const QList<DPreset *> &presets() const { return m_presets; }
    DPreset *activePreset() const { return m_activePreset; }

signals:
    void downloadFinished();
    void downloadFailed();
    void restoreFinished();
    void restoreFailed();
    void operationProgressed(double progress);

private:
    void continueDownloading(PresetListSyncer *syncer, quint8 component);
    void reportOperationProgress(double progress);
    void onUpload();
    void onUploadFailed(Lzk::AbstractRequest::FailureReason reason);
    void restoreInternal(PresetListSyncer *syncer, bool byPosition);
    void trackSubmission(BasicRequest *request);
    // Ends the restore once: aborts what runs and reports restoreFailed on the next pass.
    void giveUpRestore();
    // Marks the restore failed and aborts every submission still running.
    void abortPending();
    void failDownloadLater();

    int m_remaining = 0;
    int m_total = 0;
    QList<DPreset *> m_presets;        // children of this
    DPreset *m_activePreset = nullptr; // child of this
    QList<QPointer<BasicRequest>> m_pending;
};

} // namespace Lzk
