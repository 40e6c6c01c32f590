#pragma once

#include "commandflags.h"

#include <base/presetlists/presetinfolist.h>
#include <base/protocol/abstractheader.h>
#include <base/protocol/connectioninfo.h>
#include <base/protocol/devicecommand.h>

#include <QByteArray>
#include <QList>

#include <memory>
#include <optional>

namespace Lzk {

struct tCusConInfo;
struct tDeviceData;
struct tPresetLibraryVersionInfo;

// Turns each device operation into the commands of the device's message version.
// Builders never validate their arguments; an operation the version lacks, or block data the
// version cannot carry, yields nothing to send and a critical log line.
class AbstractDeviceCommandFactory
{
public:
    AbstractDeviceCommandFactory(const ConnectionInfo &connection, int nComponents);
    virtual ~AbstractDeviceCommandFactory();

    // The caller owns the result.
    static std::unique_ptr<AbstractDeviceCommandFactory>
    createDeviceCommandFactory(AbstractHeader::ProtocolVersion version,
                               const ConnectionInfo &connection,
                               int nComponents,
                               quint16 firstSeqNo);

    virtual void setConnectionInfo(const ConnectionInfo &connection);
    virtual void setNComponents(int nComponents);
    virtual ConnectionInfo connectionInfo() const;
    virtual AbstractHeader::ProtocolVersion protocolVersion() const = 0;

    // Without a component, one command per component.
    virtual QList<DeviceCommand>
    retrievePresetCmds(quint8 preset, std::optional<quint8> component, bool userPreset) const = 0;
    virtual DeviceCommand sendPresetCmd(const PresetInfoList::Index &index,
                                        const QByteArray &presetData,
                                        bool external,
                                        quint8 component) const = 0;
    virtual DeviceCommand erasePresetCmd(const PresetInfoList::Index &index,
                                         quint8 component) const = 0;
    virtual DeviceCommand recallPresetCmd(const PresetInfoList::Index &index,
                                          PresetRecallFlags flags) const = 0;
    virtual QList<DeviceCommand> sendDeviceDataCmds(const tDeviceData &deviceData,
                                                    const QByteArray &extension,
                                                    bool extensionOnly,
                                                    quint8 component) const = 0;
    virtual QList<DeviceCommand> retrieveDeviceDataCmds() const = 0;
    virtual QList<DeviceCommand> reorderPresetsCmd(const QByteArray &order, bool flag) const = 0;
    virtual DeviceCommand activePresetIdCmd() const = 0;
    virtual QList<DeviceCommand> retrievePresetListCmds(PresetListReqFlags flags) const = 0;
    virtual QList<DeviceCommand> eraseFlashCmds(EraseFlashFlags flags) const = 0;
    // timeout_ms: connection time-out; monitoringPeriod: in units of 10 ms.
    virtual DeviceCommand
    liveModePulseCmd(quint16 timeout_ms, quint8 monitoringPeriod, bool takeOver) const = 0;
    virtual DeviceCommand switchToBootloaderCmd(bool flag) const = 0;
    // Component 255: one command per component.
    virtual QList<DeviceCommand>
    uploadFirmwareCmds(const QByteArray &image, bool flag, quint8 component) const = 0;
    virtual DeviceCommand rebootCmd() const = 0;
    virtual QList<DeviceCommand> retrieveCusConListCmds() const = 0;
    virtual DeviceCommand
    customControllerCmd(bool flag, const tCusConInfo &info, const QByteArray &definition) const = 0;
    // Ids are UTF-8 and go out as at most 23 Latin-1 characters.
    virtual DeviceCommand retrieveCusConDefCmd(const QByteArray &id) const = 0;
    virtual DeviceCommand retrieveCusConValuesCmd(const QByteArray &id) const = 0;
    virtual DeviceCommand submitCusConValuesCmd(const tCusConInfo &info,
                                                const QByteArray &values) const = 0;
    virtual DeviceCommand eraseCusConCmd(const QByteArray &id) const = 0;
    virtual DeviceCommand identifyCmd(quint8 component) const = 0;
    virtual DeviceCommand channelTestCmd(quint8 first, quint8 second) const = 0;
    // Only the first 8 values are sent.
    virtual DeviceCommand failoverSimulationCmd(const QList<quint16> &values) const = 0;
    // Component 255: one command per component.
    virtual QList<DeviceCommand> submitPresetMapping(quint8 component,
                                                     const QByteArray &mapping,
                                                     const tPresetLibraryVersionInfo &versionInfo,
                                                     bool userLibrary) const = 0;
    virtual DeviceCommand returnToEncoderSettingCmd() const = 0;

    // Nothing to send: no header, no block data, both time-outs 0.
    static DeviceCommand nothingToSend();
    // Nothing to send, after a critical log line.
    DeviceCommand notImplemented() const;
    QList<DeviceCommand> notImplementedL() const;

protected:
    AbstractDeviceCommandFactory(const AbstractDeviceCommandFactory &) = default;
    AbstractDeviceCommandFactory &operator=(const AbstractDeviceCommandFactory &) = default;

    // False, with a critical log line, for block data the message version cannot carry.
    bool blockFits(qsizetype size, qsizetype limit) const;

    int m_nComponents = 0;
    ConnectionInfo m_connection;
};

} // namespace Lzk
