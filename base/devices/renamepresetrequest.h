#pragma once

#include <base/presetlists/presetinfolist.h>
#include <base/requests/sequentialrequest.h>

#include <QPointer>

namespace Lzk {

class AbstractPresetRecaller;
class Device;
class RetrievePresetRequest;

// Renames a stored preset: reads its first image, patches the name in it, writes it back to
// the same slot and, when that slot is the active preset, recalls it again silently.
class RenamePresetRequest final : public SequentialRequest
{
    Q_OBJECT
public:
    enum State {
        ReceivingPreset = 0,
        SendingPreset = 1,
        SilentRecalling = 2,
        Finished = 3,
        Failed = 4
    };
    Q_ENUM(State)

    // Starts at once. The recaller defaults to the device's preset list syncer; without either
    // the slot never counts as the active preset.
    RenamePresetRequest(Device *device,
                        const QString &name,
                        const PresetInfoList::Index &idx,
                        AbstractPresetRecaller *recaller = nullptr);

    State state() const { return m_state; }

protected:
    void onRequestFinished(AbstractRequest *request) override;

private:
    void onPresetReceived(RetrievePresetRequest *request);

    PresetInfoList::Index m_idx;
    QString m_name;
    QPointer<Device> m_device;
    AbstractPresetRecaller *m_recaller = nullptr; // not owned; the device's syncer
    bool m_recallAfter = false;
    State m_state = ReceivingPreset;
};

} // namespace Lzk
