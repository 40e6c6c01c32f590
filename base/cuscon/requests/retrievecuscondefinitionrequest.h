#pragma once

#include "cuscondevicerequest.h"

#include <QByteArray>

namespace Lzk {

// One controller's definition data as the device stores it; CusConDefinition parses it.
class RetrieveCusConDefinitionRequest final : public CusConDeviceRequest
{
    Q_OBJECT
public:
    RetrieveCusConDefinitionRequest(const QByteArray &controllerId, Device *device);

    const QByteArray &definitionData() const { return m_definitionData; }

protected:
    QList<DeviceCommand> buildCommands(const AbstractDeviceCommandFactory *factory) const override;
    void processResponse(const AbstractHeaderPtr &header, const QByteArray &blockData) override;

private:
    QByteArray m_controllerId;
    QByteArray m_definitionData;
};

} // namespace Lzk
