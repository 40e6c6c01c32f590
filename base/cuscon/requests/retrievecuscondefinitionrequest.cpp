#include "retrievecuscondefinitionrequest.h"

#include <base/protocol/commands/abstractdevicecommandfactory.h>

namespace Lzk {

RetrieveCusConDefinitionRequest::RetrieveCusConDefinitionRequest(const QByteArray &controllerId,
                                                                 Device *device)
    : CusConDeviceRequest(device)
    , m_controllerId(controllerId)
{}

QList<DeviceCommand>
RetrieveCusConDefinitionRequest::buildCommands(const AbstractDeviceCommandFactory *factory) const
{
    return {factory->retrieveCusConDefCmd(m_controllerId)};
}

void RetrieveCusConDefinitionRequest::processResponse(const AbstractHeaderPtr &header,
                                                      const QByteArray &blockData)
{
    if (!checkV2Header(*header, "RetrieveControllerDefinition got unexpected header version"))
        return;
    m_definitionData = replyData(*header, blockData);
    finish();
}

} // namespace Lzk
