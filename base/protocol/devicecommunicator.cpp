#include "devicecommunicator.h"

namespace Lzk {

DeviceCommunicator::DeviceCommunicator(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<Lzk::AbstractHeaderPtr>("Lzk::AbstractHeaderPtr");
    qRegisterMetaType<Lzk::DeviceCommand>("Lzk::DeviceCommand");
    qRegisterMetaType<Lzk::BasicHeader>("Lzk::BasicHeader");
    qRegisterMetaType<Lzk::MessageSender>("Lzk::MessageSender");
}

void DeviceCommunicator::lockIp(const QHostAddress &) {}

void DeviceCommunicator::unlockIp(const QHostAddress &) {}

bool DeviceCommunicator::comesFrom(const MessageSender &sender,
                                   const ConnectionInfo &connection) const
{
    return sender.connection == connection;
}

} // namespace Lzk
