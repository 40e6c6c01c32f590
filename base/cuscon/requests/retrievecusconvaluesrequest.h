#pragma once

#include "cuscondevicerequest.h"

#include <base/cuscon/cusconvalue.h>

#include <QByteArray>

namespace Lzk {

// The current values of one controller on a device.
class RetrieveCusConValuesRequest final : public CusConDeviceRequest
{
    Q_OBJECT
public:
    RetrieveCusConValuesRequest(const QByteArray &controllerId, Device *device);

    const CusConValues &values() const { return m_values; }

protected:
    QList<DeviceCommand> buildCommands(const AbstractDeviceCommandFactory *factory) const override;
    void processResponse(const AbstractHeaderPtr &header, const QByteArray &blockData) override;

private:
    QByteArray m_controllerId;
    CusConValues m_values;
};

} // namespace Lzk
