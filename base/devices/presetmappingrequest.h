#pragma once

#include "devicerequest.h"

#include <base/presetlists/presetmaprecords.h>

namespace Lzk {

// Reads the device's encoder preset map; the first reply decides.
class RetrievePresetMappingRequest final : public DeviceRequest
{
    Q_OBJECT
public:
    explicit RetrievePresetMappingRequest(Device *device);

    QList<tPresetMappingEncoderAssignment> assignments() const { return m_assignments; }

protected:
    QList<DeviceCommand> buildCommands(const AbstractDeviceCommandFactory *factory) const override;
    void processResponse(const AbstractHeaderPtr &header, const QByteArray &blockData) override;

private:
    QList<tPresetMappingEncoderAssignment> m_assignments;
};

} // namespace Lzk
