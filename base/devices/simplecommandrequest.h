#pragma once

#include "devicerequest.h"

#include <functional>

namespace Lzk {

// Its commands come from a builder called once per command factory of the device; it finishes
// when every command is answered.
class SimpleCommandRequest : public DeviceRequest
{
    Q_OBJECT
public:
    using CommandBuilder
        = std::function<QList<DeviceCommand>(const AbstractDeviceCommandFactory *factory)>;

    SimpleCommandRequest(Device *device, CommandBuilder builder);

    // A builder that yields nothing fails the request with ErrorProcessing on the next pass.
    void send() override;

    // A read that whoever started this write stored here, so that callers can wait for it.
    QPointer<AbstractRequest> followUpRequest;

protected:
    QList<DeviceCommand> buildCommands(const AbstractDeviceCommandFactory *factory) const override;
    void processResponse(const AbstractHeaderPtr &header, const QByteArray &blockData) override;

private:
    CommandBuilder m_builder;
    int m_nReplies = 0;
};

} // namespace Lzk
