#pragma once

#include <base/core/firmwareversionnumber.h>
#include <base/device/devicedata.h>
#include <base/device/deviceids.h>
#include <base/device/devicespecmini.h>

#include <QString>

#include <memory>

namespace Lzk {
class DeviceConfigRepo;
class MockDevice;
} // namespace Lzk

namespace Lzl {

class Amp2MockDevice;
class BsaMockDevice;
class DbManager;
class FirmwareRepositoryUniversal;
class ZprMockDevice;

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

    // Every builder makes the live preset, takes the next unique id, sets the answer delay to
    // defaultAnswerDelayMs and hands the preset to the device. Exceptions pass to the caller;
    // an id taken before the failure stays used.

    // By the template's device type: 176 and 177 Amp2, 273 beam-steering, any other ZPR. The
    // fixture flag matters to Amp2 devices only.
    std::unique_ptr<Lzk::MockDevice> buildDevice(bool withFixture) const;
    // With the fixture the live preset holds an example channel and the device its example
    // speaker presets.
    std::unique_ptr<Amp2MockDevice> buildAmp2Device(bool withFixture) const;
    std::unique_ptr<BsaMockDevice> buildBsaDevice() const;
    std::unique_ptr<ZprMockDevice> buildZprDevice(Lzk::DeviceTypeId type) const;

    // A ZPR module as a developer project describes it, with the project's presets installed.
    // Fills the template from the project first.
    std::unique_ptr<ZprMockDevice>
    buildDeviceFromDb(const DbManager &project, const FirmwareRepositoryUniversal &firmwareRepo);
    // Stores the project's presets as factory presets, then recalls the first one and sends
    // the input selection and model records through the device's own request path. A project
    // with a preset that cannot be encoded installs nothing.
    static void tryInstallProjectOnDevice(ZprMockDevice &device, const DbManager &project);

    // The newest indexed firmware of the device, else a fixed version per family.
    static Lzk::FirmwareVersionNumber
    currentFirmware(const FirmwareRepositoryUniversal &firmwareRepo, const Lzk::DeviceData &device);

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
