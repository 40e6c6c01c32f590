#pragma once

#include "abstractdevicecommandfactory.h"

#include <base/protocol/basicheader.h>

namespace Lzk {

// Version-2 commands; every command built takes the next sequence number, wrapping after 65535.
class V2DeviceCommandFactory final : public AbstractDeviceCommandFactory
{
public:
    // 65535 blocks of 512 bytes.
    static constexpr qsizetype maxBlockDataSize = 33'553'920;

    V2DeviceCommandFactory(const ConnectionInfo &connection, int nComponents, quint16 firstSeqNo);
    V2DeviceCommandFactory(const V2DeviceCommandFactory &) = default;
    V2DeviceCommandFactory &operator=(const V2DeviceCommandFactory &) = default;

    quint16 nextSeqNo() const { return m_nextSeqNo; }

    // The last step of every command: block size, sequence number, time-outs. Block data over
    // maxBlockDataSize yields an empty command and takes no sequence number.
    DeviceCommand fromBasicHeader(BasicHeader header, const QByteArray &blockData) const;
    // One command per component, in component order.
    QList<DeviceCommand> toEachComponent(const BasicHeader &header,
                                         const QByteArray &blockData) const;

    AbstractHeader::ProtocolVersion protocolVersion() const override
    {
        return AbstractHeader::ProtocolVersion::V2;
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
    QList<DeviceCommand>
    uploadFirmwareCmds(const QByteArray &image, bool flag, quint8 component) const override;
    DeviceCommand rebootCmd() const override;
    QList<DeviceCommand> retrieveCusConListCmds() const override;
    DeviceCommand customControllerCmd(bool flag,
                                      const tCusConInfo &info,
                                      const QByteArray &definition) const override;
    DeviceCommand retrieveCusConDefCmd(const QByteArray &id) const override;
    DeviceCommand retrieveCusConValuesCmd(const QByteArray &id) const override;
    DeviceCommand submitCusConValuesCmd(const tCusConInfo &info,
                                        const QByteArray &values) const override;
    DeviceCommand eraseCusConCmd(const QByteArray &id) const override;
    DeviceCommand identifyCmd(quint8 component) const override;
    DeviceCommand channelTestCmd(quint8 first, quint8 second) const override;
    DeviceCommand failoverSimulationCmd(const QList<quint16> &values) const override;
    QList<DeviceCommand> submitPresetMapping(quint8 component,
                                             const QByteArray &mapping,
                                             const tPresetLibraryVersionInfo &versionInfo,
                                             bool userLibrary) const override;
    DeviceCommand returnToEncoderSettingCmd() const override;

private:
    DeviceCommand single(V2MsgType type,
                         bool request,
                         quint8 component,
                         const QByteArray &payload,
                         const QByteArray &blockData = {}) const;
    // Component 255 means every component.
    QList<DeviceCommand> toComponentOrEach(V2MsgType type,
                                           bool request,
                                           quint8 component,
                                           const QByteArray &payload,
                                           const QByteArray &blockData = {}) const;

    mutable quint16 m_nextSeqNo = 0; // commands are built through const factories
};

} // namespace Lzk
