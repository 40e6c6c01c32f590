#pragma once

#include <base/device/devicedata.h>
#include <base/device/devicedataextension.h>
#include <base/device/devicespecmini.h>
#include <base/devices/mockdevice.h>
#include <base/presetlists/presetinfolist.h>
#include <base/presetlists/presetmaprecords.h>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>

#include <map>
#include <memory>

class QTimer;

namespace Lzk {
class DeviceConfigRepo;
class DPreset;
} // namespace Lzk

namespace RdmxBin {

// Which block of 225 encoder assignments a beam-steering model uses, by its spec.
extern const QHash<Lzk::DeviceSpecMini, quint8> Vid1DEncoderSpecMap;

} // namespace RdmxBin

namespace Lzl {

// A beam-steering loudspeaker answered inside the program. Its presets are selected by two
// 15-position encoder switches through the preset mapping the host writes; the active index
// lives in the device's preset-list syncer, as the host's recall requests expect.
class BsaMockDevice final : public Lzk::MockDevice
{
    Q_OBJECT
public:
    using Index = Lzk::PresetInfoList::Index;
    // First switch (A to O), second switch (01 to 15), each 0 to 14.
    using EncoderIdx = QPair<quint8, quint8>;

    static constexpr quint8 encoderVendorId = 0x1D;
    static constexpr int nEncoderPositions = 15;

    // Throws Lzk::Exception when the repository has no preset description for the device type.
    BsaMockDevice(const Lzk::DeviceData &data,
                  const Lzk::DeviceConfigRepo *configRepo,
                  quint32 uniqueId,
                  QObject *parent = nullptr);
    ~BsaMockDevice() override;

    Lzk::DeviceData deviceData() const override { return m_deviceData; }
    Lzk::DeviceDataExtension deviceDataExtension() const override { return m_extension; }
    quint32 uniqueId() const override { return m_uniqueId; }
    std::pair<Lzk::AbstractHeaderPtr, QByteArray>
    executeCmd(const Lzk::DeviceCommand &cmd) override;

    // State, presets and encoder mapping
    void setLivePreset(const Lzk::DPreset *preset);
    void setDeviceDataExtension(const Lzk::DeviceDataExtension &extension);
    // A position outside 0 to 14 is clamped.
    void setEncoderIdx(const EncoderIdx &idx);
    EncoderIdx encoderIdx() const { return m_encoderIdx; }
    Index encoderPresetIdx() const;
    void updatePresetList();
    // Throws Lzk::MockDeviceError UNKNOWN_RESOURCE when no image is stored under the active
    // index; the live slot is then left as it was.
    void updateActivePreset();
    void resetDevice();
    QByteArray responseDeviceData() const;
    void setDeviceData(const QByteArray &payload);
    QByteArray responsePresetList(bool format2, bool withMapping, bool withFallback) const;
    QByteArray responsePresetMapping() const;
    // Throws Lzk::SplitOffParseFailed for a data block too short for its 4-byte head.
    void processPresetReorderCmd(const QByteArray &genericWord, const QByteArray &data);
    Lzk::DeviceSpecMini deviceSpecMini() const;

    QByteArray responsePreset(const Index &index) const;
    // Throws what decoding the image throws; nothing is stored then.
    void setPreset(const Index &index, const QByteArray &image);
    void deletePreset(const Index &index);
    Index activePresetIdx_() const;
    void setActivePresetIdx_(const Index &index);
    void updateActivePresetIdx();
    void updateLivePreset();
    // Stores under the first free number of bank 0; throws Lzk::MockDeviceError
    // OUT_OF_RESOURCE when all numbers are taken.
    Index addPreset(const Lzk::DPreset &preset);
    std::unique_ptr<Lzk::DPreset> getLivePresetClone() const;
    std::unique_ptr<Lzk::DPreset> buildCurrentPreset() const;
    bool usesEncoderIndexScheme() const;
    void processEraseFlashCmd(quint8 flags);

    const Lzk::PresetInfoList &presetList() const { return m_presetList; }
    const QList<Lzk::DevicePresetMapEntry> &presetMapping() const { return m_presetMapping; }
    const QList<Lzk::PresetFallbackMapEntry> &fallbackMap() const { return m_fallbackMap; }
    quint8 mappingInfo() const { return m_mappingInfo; }
    bool isLiveModified() const { return m_liveModified; }
    const Lzk::DPreset *livePreset() const { return m_livePreset.get(); }
    QByteArray liveImage() const { return responsePreset(Lzk::PresetInfoList::ActiveIndex); }

    // Command handling, connection pulse and monitoring
    static QList<int> supportedFlagsForMessageType(int msgType, bool request);
    void processLiveCmd(const QByteArray &payload);
    void processConnectionPulse(const QByteArray &payload);
    void onConnectionTimeout();
    void sendMonitoringPacket();
    QList<float> outputGains() const;
    // The packet sendMonitoringPacket emits; draws its levels from the shared pattern.
    QByteArray buildMonitoringPacket();

    bool isMonitoring() const;
    bool isConnected() const;

    // The level pattern is shared by every simulated beam-steering device of the process.
    static int levelCursor() { return s_levelCursor; }
    static void resetLevelCursor() { s_levelCursor = 0; }

private:
    struct IndexLess
    {
        bool operator()(const Index &a, const Index &b) const;
    };
    // An image with what the preset list shows of it, read once when it arrives.
    struct StoredImage
    {
        QByteArray image;
        QString name;
        Lzk::DeviceSpecMini spec;
        int componentIdx = 0;
    };
    using ImageStore = std::map<Index, StoredImage, IndexLess>;

    static StoredImage describeImage(const QByteArray &image, const Lzk::DPreset &decoded);

    std::unique_ptr<Lzk::DPreset> decode(const QByteArray &image) const;
    QByteArray encode(const Lzk::DPreset &preset) const;
    void buildInitialExtension();
    // Makes the index active and loads its image into the live slot; throws
    // Lzk::MockDeviceError UNKNOWN_RESOURCE, changing nothing, when no image is stored there.
    void selectPreset(const Index &index);
    void followEncoder();
    void processFallbackMap(QByteArray data, bool withVersion);
    void processPresetMapping(QByteArray data, bool withVersion);
    static float drawLevel();

    const Lzk::DeviceConfigRepo *m_configRepo; // not owned
    quint32 m_uniqueId;
    Lzk::DeviceData m_deviceData;
    Lzk::DeviceDataExtension m_extension;
    Lzk::PresetInfoList m_presetList;
    ImageStore m_presetImages;
    QList<Lzk::DevicePresetMapEntry> m_presetMapping;
    quint8 m_mappingInfo = 0xFF;
    EncoderIdx m_encoderIdx{0, 0};
    QList<Lzk::PresetFallbackMapEntry> m_fallbackMap;
    QTimer *m_connectionTimer = nullptr; // child
    QTimer *m_monitoringTimer = nullptr; // child
    std::unique_ptr<Lzk::DPreset> m_livePreset;
    bool m_liveModified = false;

    static inline int s_levelCursor = 0;
};

} // namespace Lzl
