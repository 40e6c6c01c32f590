#include "v1devicecommandfactory.h"

#include <base/device/tdevicedata.h>
#include <base/protocol/v1commandheader.h>

namespace Lzk {

namespace {

constexpr quint8 broadcastComponent = 255;

} // namespace

V1DeviceCommandFactory::V1DeviceCommandFactory(const ConnectionInfo &connection, int nComponents)
    : AbstractDeviceCommandFactory(connection, nComponents)
{}

DeviceCommand V1DeviceCommandFactory::fromDevParHeader(tDevParHeader header,
                                                       const QByteArray &blockData,
                                                       quint8 component) const
{
    if (!blockData.isEmpty()) {
        if (!blockFits(blockData.size(), maxBlockDataSize))
            return nothingToSend();
        header.value = quint16(blockData.size());
    }
    const quint8 target = m_nComponents < 2 ? V1CommandHeader::unprefixedComponent : component;
    DeviceCommand command(
        m_connection, std::make_shared<V1CommandHeader>(header, target), blockData);
    command.timeout_ms = 500;
    command.blockTimeout_ms = 500;
    return command;
}

QList<DeviceCommand> V1DeviceCommandFactory::toEachComponent(const tDevParHeader &header,
                                                             const QByteArray &blockData) const
{
    QList<DeviceCommand> commands;
    if (!blockFits(blockData.size(), maxBlockDataSize))
        return commands;
    for (int i = 0; i < m_nComponents; ++i)
        commands.append(fromDevParHeader(header, blockData, quint8(i)));
    return commands;
}

QList<DeviceCommand> V1DeviceCommandFactory::retrievePresetCmds(quint8 preset,
                                                                std::optional<quint8> component,
                                                                bool) const
{
    const tDevParHeader header = tDevParHeader::createRetrievePresetHeader(char(preset));
    if (!component)
        return toEachComponent(header, {});
    return {fromDevParHeader(header, {}, *component)};
}

DeviceCommand V1DeviceCommandFactory::sendPresetCmd(const PresetInfoList::Index &index,
                                                    const QByteArray &presetData,
                                                    bool,
                                                    quint8 component) const
{
    return fromDevParHeader(
        tDevParHeader::createSendPresetHeader(char(index.idx), quint16(presetData.size())),
        presetData,
        component);
}

DeviceCommand V1DeviceCommandFactory::erasePresetCmd(const PresetInfoList::Index &index,
                                                     quint8 component) const
{
    return fromDevParHeader(tDevParHeader::createErasePresetHeader(char(index.idx)), {}, component);
}

DeviceCommand V1DeviceCommandFactory::recallPresetCmd(const PresetInfoList::Index &index,
                                                      PresetRecallFlags flags) const
{
    const bool flag = flags.toInt() & 1;
    return fromDevParHeader(
        tDevParHeader::createRecallPresetHeader(char(index.idx), flag), {}, broadcastComponent);
}

DeviceCommand V1DeviceCommandFactory::activePresetIdCmd() const
{
    return fromDevParHeader(tDevParHeader(V1Param::RecallPreset, false, true), {}, 0);
}

QList<DeviceCommand> V1DeviceCommandFactory::sendDeviceDataCmds(const tDeviceData &deviceData,
                                                                const QByteArray &,
                                                                bool,
                                                                quint8) const
{
    return toEachComponent(tDevParHeader::createSendDeviceDataHeader(), deviceData.toBytes());
}

QList<DeviceCommand> V1DeviceCommandFactory::retrieveDeviceDataCmds() const
{
    return {fromDevParHeader(
        tDevParHeader::createRetrieveDeviceDataHeader(), {}, V1CommandHeader::unprefixedComponent)};
}

QList<DeviceCommand> V1DeviceCommandFactory::reorderPresetsCmd(const QByteArray &order, bool) const
{
    return toEachComponent(tDevParHeader::createReorderPresetsHeader(), order);
}

QList<DeviceCommand> V1DeviceCommandFactory::retrievePresetListCmds(PresetListReqFlags) const
{
    return {fromDevParHeader(tDevParHeader(V1Param::PresetOrder, true, true), {}, 0)};
}

QList<DeviceCommand> V1DeviceCommandFactory::eraseFlashCmds(EraseFlashFlags) const
{
    const tDevParHeader header = tDevParHeader::createEraseFlashHeader();
    QList<DeviceCommand> commands;
    for (int i = m_nComponents - 1; i >= 0; --i)
        commands.append(fromDevParHeader(header, {}, quint8(i)));
    return commands;
}

DeviceCommand
V1DeviceCommandFactory::liveModePulseCmd(quint16 timeout_ms, quint8 monitoringPeriod, bool) const
{
    return fromDevParHeader(
        tDevParHeader::createLiveModeHeader(timeout_ms, monitoringPeriod), {}, broadcastComponent);
}

DeviceCommand V1DeviceCommandFactory::switchToBootloaderCmd(bool) const
{
    return fromDevParHeader(
        tDevParHeader::createUpdateFirmwareHeader(), {}, V1CommandHeader::unprefixedComponent);
}

} // namespace Lzk
