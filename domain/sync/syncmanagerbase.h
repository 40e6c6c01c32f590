#pragma once

#include "abstractsyncmanager.h"

#include <base/devices/connectionpulser.h>

#include <QPointer>
#include <QProperty>
#include <QStringList>

#include <functional>

namespace Lzl {

// What every kind of sync manager shares: the device, its connection pulser and monitoring
// link, cached device data, identity and connection text, the device's diagnostic texts, and
// the dispatch of a resync to one operation per category.
class SyncManagerBase : public AbstractSyncManager
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Type is created when device found online, not on demand!")
    Q_PROPERTY(QStringList diagnosticMsgs READ diagnosticMsgs BINDABLE bindableDiagnosticMsgs)
public:
    SyncManagerBase(Lzk::Device *device, QObject *parent = nullptr);
    ~SyncManagerBase() override;

    Lzk::Device *device() const override { return m_device; }
    bool mayTakeOver() const override;
    void stopConnection() override;
    Lzk::DeviceSpecMini deviceSpecMini() const override { return m_deviceSpecMini; }
    Lzk::DeviceData deviceData() const override { return m_deviceData; }
    QString connectionInfo() const override { return m_connectionInfo; }
    void updateSyncLevel() override;
    Lzk::AbstractRequest *takeOver() override;
    void resyncCategory(LinkCategory cat) override;

    QStringList diagnosticMsgs() const { return m_diagnosticMsgs.value(); }
    QBindable<QStringList> bindableDiagnosticMsgs() { return &m_diagnosticMsgs; }

    // Units of 10 ms; 0 while nobody wants monitoring data.
    int monitoringPeriod() const;
    Lzk::ConnectionPulser *pulser() const { return m_pulser; }

    void updatePulserLinkState(Lzk::ConnectionPulser::ConnectionState state);
    void onOnlineStateChanged();
    void onDeviceDataChanged();
    void updateDiagnosticMsgs();
    void updateDeviceSpecMini();
    void updateDeviceData();
    void updateConnectionInfo();
    void updateMonitoringLinkState();
    void resyncPulser();

protected:
    // Made and not yet ended (ended requests may wait for deletion).
    static bool isRunning(const QPointer<Lzk::AbstractRequest> &request);
    // Disconnects a superseded request from this manager before aborting it, so its late end
    // changes nothing here, and forgets it.
    void dropRequest(QPointer<Lzk::AbstractRequest> &request);
    // Follows a name write: a failed write, or a failed read-back that verifies it, puts device
    // data out of sync; a write that needs no read-back calls onDone.
    void followNameSubmission(Lzk::SubmitDeviceDataRequest *request, std::function<void()> onDone);
    virtual void updateSyncLevelHook() {}
    virtual void resyncPresetList() = 0;
    virtual void resyncDeviceData() = 0;
    virtual void resyncXoverPresetInfoList() {}
    virtual void resyncPowerAmpPresetInfoList() {}

private:
    bool shouldStartPulsing() const;

    Lzk::Device *m_device = nullptr;           // not owned
    Lzk::ConnectionPulser *m_pulser = nullptr; // child of the device
    QString m_connectionInfo;
    Lzk::DeviceData m_deviceData;
    Lzk::DeviceSpecMini m_deviceSpecMini;
    Q_OBJECT_BINDABLE_PROPERTY(SyncManagerBase, QStringList, m_diagnosticMsgs)
};

} // namespace Lzl
