#include "abstractdevicecommandfactory.h"

#include "v1devicecommandfactory.h"
#include "v2devicecommandfactory.h"

#include <base/core/logging.h>

namespace Lzk {

AbstractDeviceCommandFactory::AbstractDeviceCommandFactory(const ConnectionInfo &connection,
                                                           int nComponents)
    : m_nComponents(nComponents)
    , m_connection(connection)
{}

AbstractDeviceCommandFactory::~AbstractDeviceCommandFactory() = default;

std::unique_ptr<AbstractDeviceCommandFactory>
AbstractDeviceCommandFactory::createDeviceCommandFactory(AbstractHeader::ProtocolVersion version,
                                                         const ConnectionInfo &connection,
                                                         int nComponents,
                                                         quint16 firstSeqNo)
{
    if (version == AbstractHeader::ProtocolVersion::V2)
        return std::make_unique<V2DeviceCommandFactory>(connection, nComponents, firstSeqNo);
    return std::make_unique<V1DeviceCommandFactory>(connection, nComponents);
}

void AbstractDeviceCommandFactory::setConnectionInfo(const ConnectionInfo &connection)
{
    m_connection = connection;
}

void AbstractDeviceCommandFactory::setNComponents(int nComponents)
{
    m_nComponents = nComponents;
}

ConnectionInfo AbstractDeviceCommandFactory::connectionInfo() const
{
    return m_connection;
}

DeviceCommand AbstractDeviceCommandFactory::nothingToSend()
{
    DeviceCommand command;
    command.timeout_ms = 0;
    command.blockTimeout_ms = 0;
    return command;
}

DeviceCommand AbstractDeviceCommandFactory::notImplemented() const
{
    qCCritical(lcProtocol) << "Unimplemented protocol message for" << int(protocolVersion());
    return nothingToSend();
}

QList<DeviceCommand> AbstractDeviceCommandFactory::notImplementedL() const
{
    notImplemented();
    return {};
}

bool AbstractDeviceCommandFactory::blockFits(qsizetype size, qsizetype limit) const
{
    if (size <= limit)
        return true;
    // A cut size field would make the device take a different amount of data.
    qCCritical(lcProtocol).noquote()
        << QStringLiteral("Block data of %1 bytes exceeds the limit of %2 bytes of message "
                          "version %3; nothing sent to %4")
               .arg(size)
               .arg(limit)
               .arg(int(protocolVersion()) + 1)
               .arg(m_connection.toString());
    return false;
}

} // namespace Lzk
