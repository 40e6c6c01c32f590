#include "devicecommand.h"

#include "basicheader.h"

namespace Lzk {

namespace {

int seqNoOf(const DeviceCommand &cmd)
{
    return cmd.header ? cmd.header->seqNo() : -1;
}

int componentOf(const DeviceCommand &cmd)
{
    return cmd.header ? cmd.header->componentId() : -1;
}

} // namespace

DeviceCommand::DeviceCommand(const ConnectionInfo &connection,
                             const AbstractHeaderPtr &header,
                             const QByteArray &blockData)
    : connection(connection)
    , header(header)
    , blockData(blockData)
{}

QString DeviceCommand::toString() const
{
    return QStringLiteral("DeviceCommand(%1, %2)")
        .arg(connection.toString(), header ? header->toString() : QString());
}

void DeviceCommand::setActionNo(int actionNo)
{
    if (!header || header->protocolVersion() != AbstractHeader::ProtocolVersion::V2)
        return;
    if (auto *basic = dynamic_cast<BasicHeader *>(header.get()))
        basic->setActionNo(quint8(actionNo & 0xFF));
}

bool operator==(const DeviceCommand &a, const DeviceCommand &b)
{
    return a.connection == b.connection && seqNoOf(a) == seqNoOf(b)
           && componentOf(a) == componentOf(b) && a.blockData == b.blockData;
}

} // namespace Lzk
