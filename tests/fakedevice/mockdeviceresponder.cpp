#include "mockdeviceresponder.h"

#include <base/core/exception.h>
#include <base/devices/mockdevice.h>
#include <base/protocol/commands/commandflags.h>

namespace Lzk::FakeDevice {

MockDeviceResponder::MockDeviceResponder(MockDevice *device)
    : m_device(device)
{}

Reply MockDeviceResponder::reply(const ReceivedCommand &command)
{
    Reply reply;
    if (command.version != AbstractHeader::ProtocolVersion::V2) {
        reply.error = DeviceError(DeviceError::ErrCode::BAD_REQUEST);
        return reply;
    }
    // The device sees the command as the program's communicator would hand it over: the
    // payload from the generic word on and the block data beside it.
    auto header = std::make_shared<BasicHeader>();
    header->setMsgType(BasicHeader::MsgType(command.msgType));
    header->setFlag(BasicHeader::StatusBit::EXP, true);
    header->setFlag(BasicHeader::StatusBit::REQ, command.isRequest);
    header->setComponentId(command.componentId);
    header->setUniqueId(m_device->uniqueId());
    header->addByteArray(command.payload);
    const DeviceCommand cmd({}, header, command.receivedData);

    std::pair<AbstractHeaderPtr, QByteArray> answer;
    try {
        answer = m_device->executeCmd(cmd);
    } catch (const MockDeviceError &e) {
        reply.error = e.error();
        return reply;
    } catch (const Exception &) {
        reply.error = DeviceError(DeviceError::ErrCode::INTERNAL);
        return reply;
    }
    reply.payload = answer.first ? answer.first->msgData() : QByteArray();
    // Lists and preset images are read by block transfer even when empty.
    const bool listOrImage = command.msgType == int(V2MsgType::PresetList)
                             || command.msgType == int(V2MsgType::Preset);
    if (command.isRequest && (!answer.second.isEmpty() || listOrImage))
        reply.blockData = answer.second;
    return reply;
}

} // namespace Lzk::FakeDevice
