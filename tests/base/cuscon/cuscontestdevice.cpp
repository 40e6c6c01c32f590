#include "cuscontestdevice.h"

#include "../devices/testdevices.h"

#include <base/binary/binaryconverter.h>
#include <base/core/recordcodec.h>
#include <base/protocol/basicheader.h>
#include <base/protocol/commands/commandflags.h>
#include <base/protocol/commands/v2payloads.h>

namespace ZkTest {

using namespace Lzk;

namespace {

QByteArray idOf(const tCusConInfo &info)
{
    return QByteArray::fromStdString(textOfField(info.id));
}

} // namespace

CusConTestDevice::CusConTestDevice(quint32 uniqueId, BinaryConverter *converter, int nComponents)
    : MockDevice(nullptr, DeviceData(makeRecord(QStringLiteral("CusCon"))))
    , m_uniqueId(uniqueId)
    , m_nComponents(nComponents)
    , m_factory(std::make_unique<V2DeviceCommandFactory>(ConnectionInfo(), nComponents, 1))
    , m_data(makeRecord(QStringLiteral("CusCon")))
{
    setBinaryConverter(converter);
}

QList<const AbstractDeviceCommandFactory *> CusConTestDevice::cmdFactories() const
{
    return {m_factory.get()};
}

void CusConTestDevice::store(const tCusConInfoWithName &info,
                             const QByteArray &definition,
                             const QByteArray &values)
{
    Stored &entry = m_controllers[idOf(info.info)];
    entry.info = info;
    entry.definition = definition;
    entry.values = values;
}

std::optional<CusConTestDevice::Stored> CusConTestDevice::stored(const QByteArray &id) const
{
    const auto it = m_controllers.constFind(id);
    if (it == m_controllers.cend())
        return std::nullopt;
    return *it;
}

CusConTestDevice::Reply CusConTestDevice::executeCmd(const DeviceCommand &cmd)
{
    m_executed.append(cmd);
    if (m_script) {
        if (std::optional<Reply> scripted = m_script(cmd))
            return *scripted;
    }
    const auto *header = dynamic_cast<const BasicHeader *>(cmd.header.get());
    if (!header)
        throw MockDeviceError(DeviceError(DeviceError::ErrCode::BAD_REQUEST));
    QByteArray payload = header->msgData();
    if (header->isFlagSet(BasicHeader::StatusBit::BLS))
        payload.remove(0, 4);
    const bool asks = header->isFlagSet(BasicHeader::StatusBit::REQ);
    const auto type = V2MsgType(header->msgType());

    if (type == V2MsgType::PresetList) {
        QByteArray list(4, '\0');
        for (const Stored &entry : std::as_const(m_controllers))
            list.append(recordBytes(entry.info));
        return reply(cmd, list);
    }
    const auto msg = readRecord<tV2CusConDefinitionMsg>(payload);
    if (!msg || (type != V2MsgType::CusConDefinition && type != V2MsgType::CusConValues))
        throw MockDeviceError(DeviceError(DeviceError::ErrCode::BAD_REQUEST));
    const QByteArray id = idOf(msg->info);
    if (asks) {
        const auto it = m_controllers.constFind(id);
        if (it == m_controllers.cend())
            throw MockDeviceError(DeviceError(DeviceError::ErrCode::UNKNOWN_RESOURCE));
        return reply(cmd, type == V2MsgType::CusConDefinition ? it->definition : it->values);
    }
    if (type == V2MsgType::CusConDefinition) {
        // The device learns the display name from the trailer of the definition data.
        Stored &entry = m_controllers[id];
        entry.info.info = msg->info;
        entry.info.name = {};
        const QByteArray name = cmd.blockData.right(36).left(32);
        std::copy(name.begin(), name.end(), entry.info.name.begin());
        entry.definition = cmd.blockData;
    } else {
        const auto it = m_controllers.find(id);
        if (it == m_controllers.end())
            throw MockDeviceError(DeviceError(DeviceError::ErrCode::UNKNOWN_RESOURCE));
        it->values = cmd.blockData;
        it->valuesInfo = msg->info;
    }
    return reply(cmd);
}

CusConTestDevice::Reply CusConTestDevice::reply(const DeviceCommand &cmd,
                                                const QByteArray &payload) const
{
    auto header = std::make_shared<BasicHeader>();
    header->setMsgType(BasicHeader::MsgType(cmd.header ? cmd.header->msgType() : 0));
    header->setSeqNo(cmd.header ? cmd.header->seqNo() : 0);
    header->setComponentId(cmd.header ? cmd.header->componentId() : 0);
    header->setUniqueId(m_uniqueId);
    header->setFlag(BasicHeader::StatusBit::RES, true);
    header->addByteArray(payload);
    return {header, {}};
}

} // namespace ZkTest
