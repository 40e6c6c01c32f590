#include "presetmappingrequest.h"

#include <base/core/logging.h>
#include <base/core/recordcodec.h>
#include <base/protocol/commands/abstractdevicecommandfactory.h>

namespace Lzk {

RetrievePresetMappingRequest::RetrievePresetMappingRequest(Device *device)
    : DeviceRequest(device)
{}

QList<DeviceCommand>
RetrievePresetMappingRequest::buildCommands(const AbstractDeviceCommandFactory *factory) const
{
    return factory->retrievePresetListCmds(PresetListReqFlag::PresetMapping);
}

void RetrievePresetMappingRequest::processResponse(const AbstractHeaderPtr &,
                                                   const QByteArray &blockData)
{
    if (!m_assignments.isEmpty()) {
        qCWarning(lcDevice) << "Received extra response for mapping request";
        return;
    }
    if (blockData.size() <= 3) {
        fail(ErrorProcessing);
        return;
    }
    RecordReader reader(blockData);
    const auto flags = reader.get<quint8>();
    reader.skip(3);
    if (!validateFlags(flags, {}))
        return;
    // A remainder shorter than one record is ignored.
    while (reader.remaining() >= tPresetMappingEncoderAssignment::byteSize)
        m_assignments.append(reader.get<tPresetMappingEncoderAssignment>());
    finish();
}

} // namespace Lzk
