#pragma once

#include "device.h"

#include <base/protocol/abstractheader.h>
#include <base/protocol/commands/livecommands.h>

#include <QPointer>

#include <memory>

namespace Lzk {

class DeviceNotificationProcessor;
class RetrieveDeviceDataRequest;
struct MessageSender;

// A real device reached over UDP or a serial line, through a transport shared with the other
// devices on it. Only unsolicited messages with its unique id that arrive over its current
// connection are taken as its own.
class DirectlyConnectedDevice final : public Device
{
    Q_OBJECT
public:
    // protocolVersion: 0 for version-1 messages, 1 for version-2 messages.
    DirectlyConnectedDevice(DeviceCommunicator *communicator,
                            const ConnectionInfo &connection,
                            quint32 uniqueId,
                            int protocolVersion,
                            QObject *parent = nullptr);
    ~DirectlyConnectedDevice() override;

    ConnectionInfo connectionInfo() const override { return m_connection; }
    DeviceData deviceData() const override { return m_deviceData; }
    DeviceDataExtension deviceDataExtension() const override { return m_extension; }
    QBitArray onlineStatus() const override { return QBitArray(1, m_connectionAlive); }
    int nComponents() const override { return m_nComponents; }
    QList<const AbstractDeviceCommandFactory *> cmdFactories() const override;
    quint32 uniqueId() const override { return m_uniqueId; }
    SubmitDeviceDataRequest *submitDeviceDataInternal(const DeviceData &data,
                                                      const QByteArray &extension,
                                                      bool extensionOnly,
                                                      quint8 componentId) override;
    DeviceCommunicator *communicator() override { return m_communicator.data(); }
    SubmitPresetRequest *submitRawPresetToPresetIdx(const QList<QByteArray> &binaries,
                                                    const PresetInfoList::Index &index,
                                                    bool external) override;
    void processAncillaryNotification(const BasicHeader &header) override;
    tDeviceData patchDeviceDataForMember(const tDeviceData &record, int member) const override;

    void init(const DeviceData &data,
              BinaryConverter *converter,
              const AbstractPresetPreprocessor *preprocessor,
              int nComponents,
              const DeviceDataExtension &extension,
              PresetListSyncer *syncer = nullptr);
    // With two or more components the records of all of them are read at once.
    void resetData(const DeviceData &data, const DeviceDataExtension &extension, int nComponents);
    RetrieveDeviceDataRequest *reloadDeviceData();
    void processNotification(const BasicHeader &header);
    // The request is not sent: the caller connects to it first.
    SimpleCommandRequest *prepareSwitchToBootloaderRequest(bool flag);

    AbstractHeader::ProtocolVersion protocolVersion() const;
    void setConnectionAlive(bool alive);
    // The transport's glitch reports are not followed after a change.
    void setCommunicator(DeviceCommunicator *communicator);
    void setDeviceNotificationProcessor(std::unique_ptr<DeviceNotificationProcessor> processor);
    void setContactData(const ConnectionInfo &connection, int protocolVersion);

    // Unique ids and message types in log lines: "0x" and hexadecimal digits.
    static QString hex(quint32 value);

    // A sent submission to `target`; the live slot of a real device takes longer to answer.
    static SubmitPresetRequest *sendPresetSubmission(Device *target,
                                                     const QList<QByteArray> &binaries,
                                                     const PresetInfoList::Index &index,
                                                     bool external);

    // The group this device belongs to, if any; set by the group.
    Device *group() const { return m_group.data(); }
    void setGroup(Device *group) { m_group = group; }

signals:
    void liveCmdGroupReceived(const Lzk::LiveCmdGroup &group);

private:
    void onNonResponseReceived(const BasicHeader &header, const MessageSender &sender);
    void onActionGlitch(const BasicHeader &header, const MessageSender &sender);
    void onDeviceDataReceived(RetrieveDeviceDataRequest *request);
    bool isOwnMessage(const BasicHeader &header, const MessageSender &sender) const;
    void connectNonResponses();
    void processRecall(const QByteArray &payload);

    QPointer<DeviceCommunicator> m_communicator; // not owned
    ConnectionInfo m_connection;
    quint32 m_uniqueId = 0;
    DeviceData m_deviceData;
    DeviceDataExtension m_extension;
    std::unique_ptr<AbstractDeviceCommandFactory> m_factory;
    std::unique_ptr<DeviceNotificationProcessor> m_notificationProcessor;
    QPointer<Device> m_group;
    int m_nComponents = 0;
    bool m_connectionAlive = true;
};

} // namespace Lzk
