#include "v2devicecommandfactory.h"

#include "tcusconinfo.h"
#include "tpresetlibraryversioninfo.h"
#include "v2payloads.h"

#include <base/core/recordcodec.h>
#include <base/device/tdevicedata.h>

namespace Lzk {

namespace {

constexpr quint8 broadcastComponent = 255;
constexpr quint8 deviceComponent = 254;

BasicHeader makeHeader(V2MsgType type, bool request, const QByteArray &payload)
{
    BasicHeader header;
    header.setMsgType(BasicHeader::MsgType(type));
    header.setFlag(BasicHeader::StatusBit::EXP, true);
    if (request)
        header.setFlag(BasicHeader::StatusBit::REQ, true);
    header.addByteArray(payload);
    return header;
}

QByteArray bytes(std::initializer_list<quint8> values)
{
    QByteArray out;
    out.reserve(qsizetype(values.size()));
    for (const quint8 v : values)
        out.append(char(v));
    return out;
}

QByteArray cusConIdPayload(const QByteArray &id)
{
    tV2CusConDefinitionMsg msg;
    msg.info.setId(QString::fromUtf8(id));
    return recordBytes(msg);
}

} // namespace

V2DeviceCommandFactory::V2DeviceCommandFactory(const ConnectionInfo &connection,
                                               int nComponents,
                                               quint16 firstSeqNo)
    : AbstractDeviceCommandFactory(connection, nComponents)
    , m_nextSeqNo(firstSeqNo)
{}

DeviceCommand V2DeviceCommandFactory::fromBasicHeader(BasicHeader header,
                                                      const QByteArray &blockData) const
{
    if (!blockData.isEmpty()) {
        if (!blockFits(blockData.size(), maxBlockDataSize))
            return nothingToSend();
        header.setFlag(BasicHeader::StatusBit::BLS, true);
        header.insertBlockSize(int(blockData.size()));
    }
    header.setSeqNo(m_nextSeqNo++);
    DeviceCommand command(m_connection, std::make_shared<BasicHeader>(header), blockData);
    command.timeout_ms = 500;
    command.blockTimeout_ms = 500;
    return command;
}

QList<DeviceCommand> V2DeviceCommandFactory::toEachComponent(const BasicHeader &header,
                                                             const QByteArray &blockData) const
{
    QList<DeviceCommand> commands;
    if (m_nComponents <= 0 || !blockFits(blockData.size(), maxBlockDataSize))
        return commands;
    commands.reserve(m_nComponents);
    for (int i = 0; i < m_nComponents; ++i) {
        BasicHeader copy = header;
        copy.setComponentId(quint8(i));
        commands.append(fromBasicHeader(copy, blockData));
    }
    return commands;
}

DeviceCommand V2DeviceCommandFactory::single(V2MsgType type,
                                             bool request,
                                             quint8 component,
                                             const QByteArray &payload,
                                             const QByteArray &blockData) const
{
    BasicHeader header = makeHeader(type, request, payload);
    header.setComponentId(component);
    return fromBasicHeader(header, blockData);
}

QList<DeviceCommand> V2DeviceCommandFactory::toComponentOrEach(V2MsgType type,
                                                               bool request,
                                                               quint8 component,
                                                               const QByteArray &payload,
                                                               const QByteArray &blockData) const
{
    if (component == broadcastComponent)
        return toEachComponent(makeHeader(type, request, payload), blockData);
    DeviceCommand command = single(type, request, component, payload, blockData);
    if (!command.header)
        return {};
    return {command};
}

QList<DeviceCommand> V2DeviceCommandFactory::retrievePresetCmds(quint8 preset,
                                                                std::optional<quint8> component,
                                                                bool userPreset) const
{
    const QByteArray payload = bytes({quint8(userPreset ? 1 : 0), 0, preset, 0});
    if (!component)
        return toEachComponent(makeHeader(V2MsgType::Preset, true, payload), {});
    return {single(V2MsgType::Preset, true, *component, payload)};
}

DeviceCommand V2DeviceCommandFactory::sendPresetCmd(const PresetInfoList::Index &index,
                                                    const QByteArray &presetData,
                                                    bool external,
                                                    quint8 component) const
{
    const QByteArray payload
        = bytes({quint8(index.up ? 1 : 0), quint8(external ? 1 : 0), index.idx, index.bank});
    return single(V2MsgType::Preset, false, component, payload, presetData);
}

DeviceCommand V2DeviceCommandFactory::erasePresetCmd(const PresetInfoList::Index &index,
                                                     quint8 component) const
{
    const QByteArray payload = bytes({quint8(index.up ? 1 : 0), 0, index.idx, index.bank});
    return single(V2MsgType::ErasePreset, false, component, payload);
}

DeviceCommand V2DeviceCommandFactory::recallPresetCmd(const PresetInfoList::Index &index,
                                                      PresetRecallFlags flags) const
{
    // Byte 1 bit 3 tells the device that the bank bytes follow.
    const quint16 word = quint16((index.up ? 1 : 0) * 512 + (flags.toInt() & 0xFF) + 0x800);
    QByteArray payload(6, '\0');
    storeLe<quint16>(payload.data(), word);
    payload[2] = char(index.idx);
    payload[4] = char(index.bank);
    return single(V2MsgType::ActivePreset, false, broadcastComponent, payload);
}

DeviceCommand V2DeviceCommandFactory::returnToEncoderSettingCmd() const
{
    return single(V2MsgType::ActivePreset, false, broadcastComponent, bytes({4, 0, 0xFF, 0xFF}));
}

DeviceCommand V2DeviceCommandFactory::activePresetIdCmd() const
{
    return single(V2MsgType::ActivePreset, true, 0, recordBytes(tGenericMsg{}));
}

QList<DeviceCommand> V2DeviceCommandFactory::sendDeviceDataCmds(const tDeviceData &deviceData,
                                                                const QByteArray &extension,
                                                                bool extensionOnly,
                                                                quint8 component) const
{
    QByteArray payload = extensionOnly ? bytes({1, 0}) : bytes({0, 0}) + deviceData.toBytes();
    payload += extension;
    DeviceCommand command = single(V2MsgType::DeviceData, false, component, payload);
    return {command};
}

QList<DeviceCommand> V2DeviceCommandFactory::retrieveDeviceDataCmds() const
{
    return toEachComponent(makeHeader(V2MsgType::DeviceData, true, bytes({0, 0, 0, 0})), {});
}

QList<DeviceCommand> V2DeviceCommandFactory::reorderPresetsCmd(const QByteArray &order,
                                                               bool flag) const
{
    const QByteArray payload = bytes({quint8((flag ? 4 : 0) + 1), 0, 0, 0}) + order;
    return {single(V2MsgType::PresetList, false, broadcastComponent, payload)};
}

QList<DeviceCommand> V2DeviceCommandFactory::retrievePresetListCmds(PresetListReqFlags flags) const
{
    const int f = flags.toInt();
    tV2PresetListHeader head;
    head.listSelector = quint8(((f & 0x01) << 3) | ((f & 0x04) << 3) | ((f & 0x10) << 2));
    head.requestBits = quint8(0x01 | ((f & 0x08) >> 2) | ((f & 0x20) >> 3) | ((f & 0x40) >> 3));
    return toEachComponent(makeHeader(V2MsgType::PresetList, true, recordBytes(head)), {});
}

QList<DeviceCommand> V2DeviceCommandFactory::retrieveCusConListCmds() const
{
    tV2PresetListHeader head;
    head.listSelector = 0x02;
    return toEachComponent(makeHeader(V2MsgType::PresetList, true, recordBytes(head)), {});
}

QList<DeviceCommand>
V2DeviceCommandFactory::submitPresetMapping(quint8 component,
                                            const QByteArray &mapping,
                                            const tPresetLibraryVersionInfo &versionInfo,
                                            bool userLibrary) const
{
    tV2PresetListHeader head;
    head.listSelector = 0x08;
    QByteArray block = mapping;
    if (userLibrary) {
        head.listSelector = 0x28;
    } else if (versionInfo.hasVersion()) {
        head.listSelector = 0x48;
        block.prepend(recordBytes(versionInfo));
    }
    return toComponentOrEach(V2MsgType::PresetList, false, component, recordBytes(head), block);
}

QList<DeviceCommand> V2DeviceCommandFactory::eraseFlashCmds(EraseFlashFlags flags) const
{
    tV2EraseFlashMsg msg;
    msg.flags = quint8(flags.toInt() & 7);
    msg.userSettingsOnly = quint8((flags.toInt() >> 3) & 1);
    return {single(V2MsgType::EraseFlash, false, broadcastComponent, recordBytes(msg))};
}

DeviceCommand V2DeviceCommandFactory::liveModePulseCmd(quint16 timeout_ms,
                                                       quint8 monitoringPeriod,
                                                       bool takeOver) const
{
    QByteArray payload(8, '\0');
    payload[1] = char(takeOver ? 1 : 0);
    storeLe<quint16>(payload.data() + 2, timeout_ms);
    payload[4] = char(monitoringPeriod);
    return single(V2MsgType::LiveMode, false, broadcastComponent, payload);
}

QList<DeviceCommand> V2DeviceCommandFactory::uploadFirmwareCmds(const QByteArray &image,
                                                                bool flag,
                                                                quint8 component) const
{
    return toComponentOrEach(
        V2MsgType::Firmware, false, component, bytes({quint8(flag ? 1 : 0), 0, 0, 0}), image);
}

DeviceCommand V2DeviceCommandFactory::switchToBootloaderCmd(bool flag) const
{
    return single(V2MsgType::Bootloader,
                  false,
                  flag ? deviceComponent : broadcastComponent,
                  bytes({quint8(flag ? 1 : 0), 0, 0, 0}));
}

DeviceCommand V2DeviceCommandFactory::rebootCmd() const
{
    return single(V2MsgType::Bootloader, false, broadcastComponent, bytes({2, 0, 0, 0}));
}

DeviceCommand V2DeviceCommandFactory::customControllerCmd(bool flag,
                                                          const tCusConInfo &info,
                                                          const QByteArray &definition) const
{
    tV2CusConDefinitionMsg msg;
    msg.flag = flag ? 1 : 0;
    msg.info = info;
    return single(
        V2MsgType::CusConDefinition, false, deviceComponent, recordBytes(msg), definition);
}

DeviceCommand V2DeviceCommandFactory::retrieveCusConDefCmd(const QByteArray &id) const
{
    return single(V2MsgType::CusConDefinition, true, deviceComponent, cusConIdPayload(id));
}

DeviceCommand V2DeviceCommandFactory::eraseCusConCmd(const QByteArray &id) const
{
    return single(V2MsgType::EraseCusCon, false, broadcastComponent, cusConIdPayload(id));
}

DeviceCommand V2DeviceCommandFactory::retrieveCusConValuesCmd(const QByteArray &id) const
{
    return single(V2MsgType::CusConValues, true, deviceComponent, cusConIdPayload(id));
}

DeviceCommand V2DeviceCommandFactory::submitCusConValuesCmd(const tCusConInfo &info,
                                                            const QByteArray &values) const
{
    tV2CusConDefinitionMsg msg;
    msg.operation = tV2CusConDefinitionMsg::Operation::Values;
    msg.info = info;
    return single(V2MsgType::CusConValues, false, deviceComponent, recordBytes(msg), values);
}

DeviceCommand V2DeviceCommandFactory::identifyCmd(quint8 component) const
{
    return single(V2MsgType::Identify, false, component, bytes({0, 0, 0, 0}));
}

DeviceCommand V2DeviceCommandFactory::channelTestCmd(quint8 first, quint8 second) const
{
    return single(V2MsgType::ChannelTest, false, broadcastComponent, bytes({0, 0, first, second}));
}

DeviceCommand V2DeviceCommandFactory::failoverSimulationCmd(const QList<quint16> &values) const
{
    QByteArray payload = bytes({1, 0, 0, 0});
    RecordWriter writer(payload);
    for (int i = 0; i < 8; ++i)
        writer.put<quint16>(i < values.size() ? values.at(i) : 0);
    return single(V2MsgType::ChannelTest, false, broadcastComponent, payload);
}

} // namespace Lzk
