#pragma once

#include "devicerequest.h"

#include <base/presetlists/presetinfolist.h>

namespace Lzk {

// Which preset slot is active on the device, its base preset and whether it changed since the
// recall. With several members the first reply decides.
class ActivePresetIdRequest final : public DeviceRequest
{
    Q_OBJECT
public:
    explicit ActivePresetIdRequest(Device *device);

    PresetInfoList::Index idx() const { return m_activePreset; }
    PresetInfoList::Index baseIdx() const { return m_basePreset; }
    bool dirty() const { return m_dirty; }

protected:
    QList<DeviceCommand> buildCommands(const AbstractDeviceCommandFactory *factory) const override;
    void processResponse(const AbstractHeaderPtr &header, const QByteArray &blockData) override;

private:
    // Flag byte of a version-2 reply.
    static constexpr quint8 flagDirty = 0x01;
    static constexpr quint8 flagUserPreset = 0x02;
    static constexpr quint8 flagOwnBase = 0x04;
    static constexpr quint8 flagBanks = 0x08;

    void processV1(const QByteArray &d);
    void processV2(const QByteArray &d);

    PresetInfoList::Index m_activePreset;
    PresetInfoList::Index m_basePreset;
    bool m_dirty = false;
};

} // namespace Lzk
