#pragma once

#include "devicerequest.h"

#include <base/presetlists/presetinfolist.h>
#include <base/presetlists/presetmaprecords.h>

#include <optional>

namespace Lzk {

// Reads the preset list of every component, with the preset library version and the
// fallback map when the device sends them. One component per reply, in reply order.
class RetrievePresetListRequest final : public DeviceRequest
{
    Q_OBJECT
public:
    explicit RetrievePresetListRequest(Device *device);

    PresetInfoList presetInfoList() const { return m_presetInfoList; }
    QList<PresetFallbackMapEntry> fallbackMap() const { return m_fallbackMap; }
    std::optional<quint8> presetLibVersion() const { return m_presetLibVersion; }

protected:
    QList<DeviceCommand> buildCommands(const AbstractDeviceCommandFactory *factory) const override;
    void processResponse(const AbstractHeaderPtr &header, const QByteArray &blockData) override;

private:
    // Head flags of a version-2 reply.
    static constexpr quint8 flagFallbackA = 0x08;
    static constexpr quint8 flagLongRecords = 0x10;
    static constexpr quint8 flagFallbackB = 0x20;
    static constexpr quint8 flagVersionInfo = 0x40;

    // False when the request has failed.
    bool processV2(const QByteArray &payload, bool ignoreFlags);
    void countReply();

    PresetInfoList m_presetInfoList;
    QList<PresetFallbackMapEntry> m_fallbackMap;
    std::optional<quint8> m_presetLibVersion;
    int m_receivedReplies = 0;
};

} // namespace Lzk
