#pragma once

#include "devicerequest.h"

#include <base/presetlists/presetinfolist.h>

#include <memory>
#include <optional>
#include <vector>

namespace Lzk {

class DPreset;

// Reads the image of one preset slot from one component or from all of them and, unless raw,
// joins the per-component presets into one.
class RetrievePresetRequest final : public DeviceRequest
{
    Q_OBJECT
public:
    RetrievePresetRequest(Device *device,
                          const PresetInfoList::Index &idx,
                          std::optional<quint8> component,
                          bool raw);
    ~RetrievePresetRequest() override;

    // Null until finished, and always for raw requests.
    DPreset *preset() const { return m_preset.get(); }
    // Hands the joined preset over; call it from the finished handler to keep it.
    std::unique_ptr<DPreset> takePresetUP();
    QList<QByteArray> rawParts() const { return m_rawParts; }

protected:
    QList<DeviceCommand> buildCommands(const AbstractDeviceCommandFactory *factory) const override;
    void processResponse(const AbstractHeaderPtr &header, const QByteArray &blockData) override;
    double totalProgress(double cmdProgress) const override;

private:
    PresetInfoList::Index m_idx;
    std::optional<quint8> m_component;
    bool m_raw = false;
    QList<QByteArray> m_rawParts;
    std::vector<std::unique_ptr<DPreset>> m_partPresets;
    std::unique_ptr<DPreset> m_preset;
    int m_receivedParts = 0;
};

} // namespace Lzk
