#include "livetestdevice.h"

#include <base/presettree/dpreset.h>
#include <base/protocol/basicheader.h>
#include <base/protocol/commands/commandflags.h>
#include <base/protocol/deviceerror.h>

#include <tests/base/devices/testdevices.h>

namespace ZkTest {

using namespace Lzk;

LiveTestDevice::LiveTestDevice(const DPreset &preset, quint16 deviceTypeId, QObject *parent)
    : MockDevice(nullptr, DeviceData(makeRecord(QStringLiteral("Live"), deviceTypeId)), parent)
    , m_running(preset.clone())
    , m_data(makeRecord(QStringLiteral("Live"), deviceTypeId))
{}

LiveTestDevice::~LiveTestDevice() = default;

QList<int> LiveTestDevice::receivedSizes() const
{
    QList<int> sizes;
    for (const LiveCmdGroup &group : m_received)
        sizes.append(int(group.size()));
    return sizes;
}

LiveCmdGroup LiveTestDevice::editOnDevice(const LiveCmdGroup &group)
{
    apply(group);
    return group;
}

void LiveTestDevice::apply(const LiveCmdGroup &group)
{
    for (const LiveCmd &live : group) {
        TreeItem *item = m_running->itemForAddressOrNull(addressFromMsg(live.first));
        if (!item && m_lenient)
            continue;
        if (!item)
            throw MockDeviceError(DeviceError(DeviceError::ErrCode::UNKNOWN_RESOURCE));
        item->setDataFromBinaryImported(static_cast<qint32>(live.first.value));
    }
}

std::pair<AbstractHeaderPtr, QByteArray> LiveTestDevice::executeCmd(const DeviceCommand &cmd)
{
    if (cmd.header && cmd.header->msgType() == int(V2MsgType::LiveCmd)) {
        if (m_refuseLive)
            throw MockDeviceError(DeviceError(DeviceError::ErrCode::BUSY));
        const LiveCmdGroup group = liveCmdGroupFromByteArray(cmd.header->msgData());
        m_received.append(group);
        apply(group);
    }
    auto header = std::make_shared<BasicHeader>();
    header->setMsgType(BasicHeader::MsgType(cmd.header ? cmd.header->msgType() : 0));
    header->setSeqNo(cmd.header ? cmd.header->seqNo() : 0);
    header->setComponentId(cmd.header ? cmd.header->componentId() : 0);
    header->setUniqueId(uniqueId());
    header->setFlag(BasicHeader::StatusBit::RES, true);
    return {header, {}};
}

} // namespace ZkTest
