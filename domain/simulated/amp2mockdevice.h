#pragma once

#include <base/cuscon/cusconvalue.h>
#include <base/cuscon/definition/cuscondefinition.h>
#include <base/device/devicedata.h>
#include <base/device/devicedataextension.h>
#include <base/device/devicespecmini.h>
#include <base/devices/mockdevice.h>
#include <base/presetlists/presetinfolist.h>
#include <base/protocol/commands/v2payloads.h>

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QString>

#include <map>
#include <memory>
#include <random>
#include <utility>

class QTimer;

namespace Lzk {
class DPreset;
class DeviceConfigRepo;
} // namespace Lzk

namespace Lzl {

class GlobalPresetContext;

// An Amp2 amplifier (device type 176) or standalone controller (177) answered inside the
// program from in-memory state, so that every module runs without hardware.
class Amp2MockDevice final : public Lzk::MockDevice
{
    Q_OBJECT
public:
    using Index = Lzk::PresetInfoList::Index;
    // User flag, then bank, then index byte: the order the device lists its presets in.
    struct IndexLess
    {
        bool operator()(const Index &a, const Index &b) const;
    };
    using PresetMap = std::map<Index, QByteArray, IndexLess>;
    using CusConEntry = std::pair<Lzk::CusConDefinition, Lzk::CusConValues>;

    Amp2MockDevice(const Lzk::DeviceData &deviceData,
                   const Lzk::DeviceConfigRepo *configRepo,
                   const Lzk::DeviceSpecMini &spec,
                   quint32 uniqueId,
                   bool useXoverFixture,
                   QObject *parent = nullptr);
    ~Amp2MockDevice() override;

    Lzk::ConnectionInfo connectionInfo() const override { return {}; }
    Lzk::DeviceData deviceData() const override { return m_deviceData; }
    Lzk::DeviceDataExtension deviceDataExtension() const override { return m_dataExtension; }
    quint32 uniqueId() const override { return m_uniqueId; }
    void processAncillaryNotification(const Lzk::BasicHeader &) override {}
    // Refuses with MockDeviceError; other Lzk::Exceptions become INTERNAL in the communicator.
    std::pair<Lzk::AbstractHeaderPtr, QByteArray>
    executeCmd(const Lzk::DeviceCommand &cmd) override;

    // Device data and stored presets.
    QByteArray responseDeviceData() const;
    void setDeviceData(const QByteArray &payload);
    void setDeviceDataExtension(const Lzk::DeviceDataExtension &extension);
    void updatePresetList();
    QByteArray responsePreset(const Index &index) const;
    void setPreset(const Index &index, const QByteArray &image, bool activate);
    void deletePreset(const Index &index);
    void addPreset(const Lzk::DPreset &preset);
    void deleteFactoryPresets();
    void setLivePreset(const Lzk::DPreset &preset);
    void updateLivePreset();
    void updateActivePreset();
    void resetLivePreset();
    void resetDevice();
    Index activePresetIdx_() const;
    void setActivePresetIdx_(const Index &index, bool keepModified);
    std::unique_ptr<Lzk::DPreset> getLivePresetClone() const;
    std::unique_ptr<Lzk::DPreset> buildCurrentPreset() const;
    bool isStandaloneController() const;

    // Message handling, connection pulse and monitoring.
    static QList<int> supportedFlagsForMessageType(int msgType, bool unused = false);
    void processConnectionPulse(const QByteArray &payload);
    void onConnectionTimeout();
    void sendMonitoringPacket();
    QByteArray responsePresetList(bool infoFormat2, bool withLibraryVersion) const;
    // One generator for all Amp2 mocks of the process, in its default seed.
    static std::mt19937 &randomGenerator();
    static void resetRandomGenerator();

    // Speaker and power-amp preset info lists, brand map.
    static QByteArray xoverInfoFixture(bool withHeader);
    QByteArray buildXoverInfos(bool withBrands) const;
    QByteArray buildPowerAmpInfos() const;
    void processPresetReorderCmd(const Lzk::tV2PresetListHeader &header, QByteArray data);

    // Custom controllers, live commands and resource state.
    QByteArray responseCusConList() const;
    void processCusConDefinition(const Lzk::tV2CusConDefinitionMsg &msg, const QByteArray &blob);
    void deleteCusCon(const Lzk::tCusConInfo &info);
    QByteArray responseCusConValues(const QByteArray &name) const;
    void setCusConValues(const QByteArray &name, const QByteArray &blob);
    void processCusConCmd(const QByteArray &payload);
    // Bit i of the result: channel i ran out of EQ bands.
    quint32 applyCusConToPreset(const Lzk::CusConDefinition &definition,
                                const Lzk::CusConValues &values,
                                Lzk::DPreset &preset) const;
    std::pair<std::unique_ptr<Lzk::DPreset>, quint32> buildCusConPatchedPreset() const;
    bool processLiveCmd(const QByteArray &payload);
    void updateResourceState();

    const PresetMap &presets() const { return m_presets; }
    const Lzk::PresetInfoList &presetList() const { return m_presetList; }
    const Lzk::DPreset *livePreset() const { return m_livePreset.get(); }
    bool liveModified() const { return m_liveModified; }
    quint8 presetLibraryVersion() const { return m_presetLibraryVersion; }
    const QMap<QString, QString> &brandMap() const { return m_brandMap; }
    const QMap<QByteArray, CusConEntry> &cusCons() const { return m_cusCons; }
    QByteArray pwHash() const { return m_pwHash; }
    bool useXoverFixture() const { return m_useXoverFixture; }
    QTimer *connectionTimer() const { return m_connectionTimer; }
    QTimer *monitoringTimer() const { return m_monitoringTimer; }

private:
    void processEraseFlashCmd(quint32 genericWord);
    void processActivePreset(const Lzk::BasicHeader &request,
                             Lzk::BasicHeader &reply,
                             const QByteArray &payload,
                             qsizetype wordOffset);
    QByteArray processPresetListRead(quint32 genericWord) const;
    QByteArray processCusConMessage(int msgType,
                                    bool isRead,
                                    Lzk::BasicHeader &reply,
                                    const QByteArray &msgBytes,
                                    const QByteArray &blockData);
    // The live slot receives the live preset's image.
    void storeLivePreset();
    QByteArray infoListOfType(Lzk::PresetTypeId typeId, bool xover) const;

    const Lzk::DeviceConfigRepo *m_configRepo; // not owned
    quint32 m_uniqueId;
    bool m_useXoverFixture;
    std::shared_ptr<GlobalPresetContext> m_presetContext;
    Lzk::DeviceData m_deviceData;
    Lzk::DeviceDataExtension m_dataExtension;
    Lzk::PresetInfoList m_presetList;
    PresetMap m_presets;
    quint8 m_presetLibraryVersion = 255;
    QMap<QString, QString> m_brandMap;
    QMap<QByteArray, CusConEntry> m_cusCons;
    QByteArray m_pwHash;
    QTimer *m_connectionTimer; // child
    QTimer *m_monitoringTimer; // child
    std::unique_ptr<Lzk::DPreset> m_livePreset;
    bool m_liveModified = false;
    // Listed names by slot with the image they were read from: decoding every user preset on
    // each store would make filling the device quadratic.
    QHash<Index, std::pair<QByteArray, QByteArray>> m_listedNames;
};

} // namespace Lzl
