#include "devicecommunicator.h"

namespace Lzk {

DeviceCommunicator::DeviceCommunicator(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<Lzk::AbstractHeaderPtr>("Lzk::AbstractHeaderPtr");
    qRegisterMetaType<Lzk::DeviceCommand>("Lzk::DeviceCommand");
    qRegisterMetaType<Lzk::BasicHeader>("Lzk::BasicHeader");
}

void DeviceCommunicator::lockIp(const QHostAddress &) {}

void DeviceCommunicator::unlockIp(const QHostAddress &) {}

} // namespace Lzk
