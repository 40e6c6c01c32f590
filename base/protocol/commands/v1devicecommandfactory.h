#pragma once

#include "abstractdevicecommandfactory.h"

#include <base/protocol/tdevparheader.h>

namespace Lzk {

// Version-1 commands. Operations that the version lacks yield nothing to send.
class V1DeviceCommandFactory final : public AbstractDeviceCommandFactory
{
public:
    // The size travels in the record's 16-bit value; the devices take at most 63 blocks.
    static constexpr qsizetype maxBlockDataSize = 32'256;

    V1DeviceCommandFactory(const ConnectionInfo &connection, int nComponents);

    // The last step of every command. A device with fewer than 2 components is always
    // addressed as component 254, which sends the record without prefix. Block data over
    // maxBlockDataSize yields an empty command.
    DeviceCommand
    fromDevParHeader(tDevParHeader header, const QByteArray &blockData, quint8 component) const;

    AbstractHeader::ProtocolVersion protocolVersion() const override
    {
        return AbstractHeader::ProtocolVersion::V1;
    }
    QList<DeviceCommand> retrievePresetCmds(quint8 preset,
                                            std::optional<quint8> component,
                                            bool userPreset) const override;
    DeviceCommand sendPresetCmd(const PresetInfoList::Index &index,
                                const QByteArray &presetData,
                                bool external,
                                quint8 component) const override;
    DeviceCommand erasePresetCmd(const PresetInfoList::Index &index,
                                 quint8 component) const override;
    DeviceCommand recallPresetCmd(const PresetInfoList::Index &index,
                                  PresetRecallFlags flags) const override;
    QList<DeviceCommand> sendDeviceDataCmds(const tDeviceData &deviceData,
                                            const QByteArray &extension,
                                            bool extensionOnly,
                                            quint8 component) const override;
    QList<DeviceCommand> retrieveDeviceDataCmds() const override;
    QList<DeviceCommand> reorderPresetsCmd(const QByteArray &order, bool flag) const override;
    DeviceCommand activePresetIdCmd() const override;
    QList<DeviceCommand> retrievePresetListCmds(PresetListReqFlags flags) const override;
    QList<DeviceCommand> eraseFlashCmds(EraseFlashFlags flags) const override;
    DeviceCommand
    liveModePulseCmd(quint16 timeout_ms, quint8 monitoringPeriod, bool takeOver) const override;
    DeviceCommand switchToBootloaderCmd(bool flag) const override;

    QList<DeviceCommand> uploadFirmwareCmds(const QByteArray &, bool, quint8) const override
    {
        return notImplementedL();
    }
    DeviceCommand rebootCmd() const override { return notImplemented(); }
    QList<DeviceCommand> retrieveCusConListCmds() const override { return notImplementedL(); }
    DeviceCommand customControllerCmd(bool, const tCusConInfo &, const QByteArray &) const override
    {
        return notImplemented();
    }
    DeviceCommand retrieveCusConDefCmd(const QByteArray &) const override
    {
        return notImplemented();
    }
    DeviceCommand retrieveCusConValuesCmd(const QByteArray &) const override
    {
        return notImplemented();
    }
    DeviceCommand submitCusConValuesCmd(const tCusConInfo &, const QByteArray &) const override
    {
        return notImplemented();
    }
    DeviceCommand eraseCusConCmd(const QByteArray &) const override { return notImplemented(); }
    DeviceCommand identifyCmd(quint8) const override { return notImplemented(); }
    DeviceCommand channelTestCmd(quint8, quint8) const override { return notImplemented(); }
    DeviceCommand failoverSimulationCmd(const QList<quint16> &) const override
    {
        return notImplemented();
    }
    QList<DeviceCommand> submitPresetMapping(quint8,
                                             const QByteArray &,
                                             const tPresetLibraryVersionInfo &,
                                             bool) const override
    {
        return notImplementedL();
    }
    DeviceCommand returnToEncoderSettingCmd() const override { return notImplemented(); }

private:
    // The same record to every component, so all carry one sequence number.
    QList<DeviceCommand> toEachComponent(const tDevParHeader &header,
                                         const QByteArray &blockData) const;
};

} // namespace Lzk
