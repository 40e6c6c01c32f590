#pragma once

#include <base/cuscon/cusconvalue.h>
#include <base/cuscon/definition/cuscondefinition.h>
#include <base/device/devicedata.h>
#include <base/device/devicedataextension.h>
#include <base/devices/mockdevice.h>
#include <base/presetlists/presetinfolist.h>

#include <QByteArray>
#include <QList>

#include <map>
#include <memory>
#include <utility>

class QTimer;

namespace Lzk {
class DeviceConfigRepo;
class DPreset;
struct tCusConInfo;
} // namespace Lzk

namespace Lzl {

// Orders preset indexes as the device lists them: user flag, then bank, then number.
struct ZprIndexLess
{
    bool operator()(const Lzk::PresetInfoList::Index &a, const Lzk::PresetInfoList::Index &b) const
    {
        if (a.up != b.up)
            return b.up;
        if (a.bank != b.bank)
            return a.bank < b.bank;
        return a.idx < b.idx;
    }
};

// The simulated amplifier module of the ZPR family. It keeps in memory what a module keeps in
// flash and RAM and answers the version-2 commands from that state.
class ZprMockDevice final : public Lzk::MockDevice
{
    Q_OBJECT
public:
    using Index = Lzk::PresetInfoList::Index;
    using CusConEntry = std::pair<Lzk::CusConDefinition, Lzk::CusConValues>;

    ZprMockDevice(const Lzk::DeviceData &data,
                  const Lzk::DeviceConfigRepo *repo,
                  quint32 uniqueId,
                  QObject *parent = nullptr);
    ~ZprMockDevice() override;

    Lzk::DeviceData deviceData() const override { return m_deviceData; }
    Lzk::DeviceDataExtension deviceDataExtension() const override { return m_extension; }
    quint32 uniqueId() const override { return m_uniqueId; }
    std::pair<Lzk::AbstractHeaderPtr, QByteArray>
    executeCmd(const Lzk::DeviceCommand &cmd) override;

    // State, device data and presets.
    void setLivePreset(const Lzk::DPreset *preset);
    void updateLivePreset();
    std::unique_ptr<Lzk::DPreset> getLivePresetClone() const;
    const Lzk::DPreset *livePreset() const { return m_livePreset.get(); }
    std::unique_ptr<Lzk::DPreset> buildCurrentPreset() const;
    // Both throw MockDeviceError OUT_OF_RESOURCE when all 256 numbers of the flag are taken.
    Index addPreset(const Lzk::DPreset *preset, bool user);
    Index addBinaryPreset(const QByteArray &image, bool user);
    void setPreset(const Index &index, const QByteArray &image);
    QByteArray responsePreset(const Index &index) const;
    void deletePreset(const Index &index);
    void setPresetOrder(const QByteArray &order);
    void resetDevice();
    void updateActivePreset();
    void updateActivePresetIdx();
    QByteArray responseDeviceData() const;
    void setDeviceData(const QByteArray &payload);
    QByteArray responsePresetList() const;

    Index activeIdx() const { return m_activeIdx; }
    Index baseIdx() const { return m_baseIdx; }
    bool isLiveModified() const { return m_liveModified; }
    const Lzk::PresetInfoList &presetList() const { return m_presetList; }
    bool hasStoredPreset(const Index &index) const { return m_storedPresets.count(index) > 0; }

    // Commands, connection pulse and monitoring.
    static quint8 supportedFlagsForMessageType(int msgType, bool isRequest);
    void processConnectionPulse(const QByteArray &payload);
    void onConnectionTimeout();
    void sendMonitoringPacket();
    QList<float> outputGains() const;
    bool processLiveCmd(const QByteArray &payload);
    // The 4-byte answer to an active-preset read.
    QByteArray activeWord() const;
    bool isMonitoring() const;
    bool isConnected() const;
    // The level table position shared by all simulated ZPR devices; tests start from 0.
    static void resetLevelCounter();

    // Custom controllers and resource state.
    QByteArray responseCusConList() const;
    void processControllerDefinition(const QByteArray &record, const QByteArray &data);
    QByteArray responseCusConValues(const QByteArray &name) const;
    void processCusConCmd(const QByteArray &payload);
    void deleteCusCon(const Lzk::tCusConInfo &info);
    void applyCusConToPreset(const Lzk::CusConDefinition &definition,
                             const Lzk::CusConValues &values,
                             Lzk::DPreset *target) const;
    std::unique_ptr<Lzk::DPreset> buildCusConPatchedPreset() const;
    void updateResourceState();
    const std::map<QByteArray, CusConEntry> &cusCons() const { return m_cusCons; }

private:
    std::unique_ptr<Lzk::DPreset> decode(const QByteArray &image) const;
    QByteArray encode(const Lzk::DPreset &preset) const;
    Index addNumbered(const QByteArray &image, bool user);
    void storeLiveImage();
    void recall(const Index &index);
    QByteArray readCusConDefinition(const QByteArray &name, Lzk::BasicHeader &reply) const;

    const Lzk::DeviceConfigRepo *m_configRepo = nullptr; // not owned
    quint32 m_uniqueId = 0;
    Index m_activeIdx = Lzk::PresetInfoList::ActiveIndex;
    Index m_baseIdx;
    Lzk::DeviceData m_deviceData;
    Lzk::DeviceDataExtension m_extension;
    Lzk::PresetInfoList m_presetList;
    std::map<Index, QByteArray, ZprIndexLess> m_storedPresets;
    std::map<QByteArray, CusConEntry> m_cusCons;
    QTimer *m_connectionTimer = nullptr; // child
    QTimer *m_monitoringTimer = nullptr; // child
    std::unique_ptr<Lzk::DPreset> m_livePreset;
    bool m_liveModified = false;
};

} // namespace Lzl
