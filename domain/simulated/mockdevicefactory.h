#pragma once

#include <base/core/firmwareversionnumber.h>
#include <base/device/devicedata.h>
#include <base/device/deviceids.h>
#include <base/device/devicespecmini.h>

#include <QString>

#include <memory>

namespace Lzk {
class DeviceConfigRepo;
} // namespace Lzk

namespace Lzl {

class BsaMockDevice;
class FirmwareRepositoryUniversal;

// Builds simulated devices from a device-data template. A plain value used on the GUI thread;
// every builder hands the new device over with no parent.
class MockDeviceFactory final
{
public:
    // Unique ids of simulated devices count up from here, shared by every factory.
    static constexpr quint32 firstUniqueId = 0xFFFF0000u;
    static constexpr int defaultAnswerDelayMs = 200;

    explicit MockDeviceFactory(const Lzk::DeviceConfigRepo *configRepo);

    void setVendorId(Lzk::VendorId vendor);
    // Amp2 and beam-steering types carry meta flag 1.
    void setDeviceTypeId(Lzk::DeviceTypeId type);
    void setHardwareFeatures(quint32 features);
    void setSpecMini(const Lzk::DeviceSpecMini &spec);
    // Throws IllegalDeviceName for an empty, too long or non-Latin-1 name.
    void setName(const QString &name);
    void setModelName(const QString &name);
    void setFirmwareVariant(quint8 variant);
    void setFirmwareVersion(const Lzk::FirmwareVersionNumber &version);
    void setFirmwareVersionToCurrent(const FirmwareRepositoryUniversal &firmwareRepo);

    const Lzk::DeviceData &templateData() const { return m_templateData; }
    const Lzk::DeviceSpecMini &specMini() const { return m_specMini; }
    const QString &modelName() const { return m_modelName; }

    // Every builder takes the next unique id, sets the answer delay to defaultAnswerDelayMs
    // and gives the device its live preset. Exceptions of the repository or the device pass
    // to the caller; the unique id stays used.
    std::unique_ptr<BsaMockDevice> buildBsaDevice() const;

    // The newest indexed firmware of the device, else a fixed version per family.
    static Lzk::FirmwareVersionNumber currentFirmware(const FirmwareRepositoryUniversal &firmwareRepo,
                                                      const Lzk::DeviceData &device);

    // The id the next built device gets.
    static quint32 nextUniqueId() { return s_nextUid; }

private:
    static quint32 takeUniqueId() { return s_nextUid++; }

    Lzk::DeviceData m_templateData;
    Lzk::DeviceSpecMini m_specMini;
    QString m_modelName;
    const Lzk::DeviceConfigRepo *m_configRepo = nullptr; // not owned

    static inline quint32 s_nextUid = firstUniqueId;
};

} // namespace Lzl
