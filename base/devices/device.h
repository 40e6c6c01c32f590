#pragma once

#include <base/device/devicedata.h>
#include <base/device/devicedataextension.h>
#include <base/presetlists/presetinfolist.h>
#include <base/protocol/commands/commandflags.h>
#include <base/protocol/connectioninfo.h>

#include <QBitArray>
#include <QList>
#include <QObject>
#include <QPointer>

#include <optional>

namespace Lzk {

class AbstractDeviceCommandFactory;
class AbstractPresetPreprocessor;
class ActivePresetIdRequest;
class BasicHeader;
class BinaryConverter;
class DeviceCommunicator;
class DPreset;
class MonitoringData;
class PresetListSyncer;
class RetrievePresetRequest;
class SimpleCommandRequest;
class SubmitDeviceDataRequest;
class SubmitPresetRequest;

// One device as the program sees it: a real one on a transport, a simulated one or a group.
// Each operation that talks to the device starts a request and hands it to the caller, who
// connects to it and never deletes it.
class Device : public QObject
{
    Q_OBJECT
public:
    static constexpr quint8 allComponents = 255;
    static constexpr int recallTimeoutMs = 2000;
    static constexpr int eraseFlashTimeoutMs = 20000;

    explicit Device(QObject *parent = nullptr);

    virtual ConnectionInfo connectionInfo() const = 0;
    virtual DeviceData deviceData() const = 0;
    virtual DeviceDataExtension deviceDataExtension() const = 0;
    virtual QString name() const;
    // One bit per member device.
    virtual QBitArray onlineStatus() const = 0;
    virtual int nComponents() const = 0;
    virtual int nMembers() const;
    // One per member device.
    virtual QList<const AbstractDeviceCommandFactory *> cmdFactories() const = 0;
    virtual quint32 uniqueId() const;
    virtual SubmitDeviceDataRequest *submitDeviceDataInternal(const DeviceData &data,
                                                              const QByteArray &extension,
                                                              bool extensionOnly,
                                                              quint8 componentId)
        = 0;
    virtual DeviceCommunicator *communicator() = 0;
    virtual ActivePresetIdRequest *sendActivePresetIdRequest();
    // Image n goes to component n.
    virtual SubmitPresetRequest *submitRawPresetToPresetIdx(const QList<QByteArray> &binaries,
                                                            const PresetInfoList::Index &index,
                                                            bool external);
    // Without a component every component is read and the parts are joined.
    virtual RetrievePresetRequest *
    sendRetrievePresetRequest(const PresetInfoList::Index &index,
                              std::optional<quint8> component = std::nullopt);
    // A reply that also carries a notification for the device.
    virtual void processAncillaryNotification(const BasicHeader &header);
    // The record that is really sent to one member when a caller submits `record`.
    virtual tDeviceData patchDeviceDataForMember(const tDeviceData &record, int member) const = 0;

    // "\"name\" (uid=0x.., dti=0x.., fw=a.b.c.d)", the label of every log line about a device.
    QString technicalName() const;
    FirmwareVersionNumber firmwareVersion() const;
    DeviceTypeId typeId() const;
    // An empty bit array counts as online.
    bool isOnline() const;

    SimpleCommandRequest *sendRecallRequest(const PresetInfoList::Index &index,
                                            PresetRecallFlags flags);
    // A preset the device cannot take still yields a request, which then fails.
    SubmitPresetRequest *
    submitPresetToPresetIdx(const DPreset &preset, const PresetInfoList::Index &index, bool external);
    SubmitDeviceDataRequest *submitDeviceData(const DeviceData &data, quint8 componentId);
    SubmitDeviceDataRequest *submitDeviceDataExtension(const QByteArray &extension,
                                                       quint8 componentId);
    // Throws IllegalDeviceName before any request exists.
    SubmitDeviceDataRequest *submitName(const QString &name);
    SimpleCommandRequest *eraseFlashMemory(EraseFlashFlags flags);

    // While locked, the transport keeps the local socket it uses now for the device.
    void lockConnection();
    void unlockConnection();

    const AbstractPresetPreprocessor *presetPreprocessor() const { return m_presetPreprocessor; }
    void setPresetPreprocessor(const AbstractPresetPreprocessor *p) { m_presetPreprocessor = p; }
    BinaryConverter *binaryConverter() const { return m_binaryConverter; }
    void setBinaryConverter(BinaryConverter *converter) { m_binaryConverter = converter; }
    // Null until the owner gives the device its syncer, a child of the device.
    PresetListSyncer *presetListSyncer() const;
    void setPresetListSyncer(PresetListSyncer *syncer);

signals:
    void onlineStateChanged(Lzk::Device *device);
    void deviceDataChanged(Lzk::Device *device);
    void receivedDeviceData(Lzk::Device *device);
    void actionGlitch();
    void
    receivedMonitoringData(Lzk::Device *device, const Lzk::MonitoringData &data, int componentId);
    void recallNotificationReceived(const Lzk::PresetInfoList::Index &index,
                                    const Lzk::PresetInfoList::Index &baseIndex,
                                    bool dirty);
    void cusConListChangePossible();

private:
    const AbstractPresetPreprocessor *m_presetPreprocessor = nullptr; // not owned
    BinaryConverter *m_binaryConverter = nullptr;                     // not owned here
    QPointer<PresetListSyncer> m_presetListSyncer;                    // child
};

} // namespace Lzk
