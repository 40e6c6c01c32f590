#include "mockdevicefactory.h"

#include "bsamockdevice.h"
#include "modelinfoextension.h"

#include <base/config/deviceconfigrepo.h>
#include <base/device/devicedataextension.h>
#include <base/presettree/dpreset.h>
#include <domain/capabilities/deviceconfighelper.h>
#include <domain/firmware/firmwarerepositoryuniversal.h>

#include <QLoggingCategory>

#include <cstring>

Q_LOGGING_CATEGORY(lcSimFactory, "zk.domain.simulated.factory", QtWarningMsg)

namespace Lzl {

namespace MockFactoryDetail {

bool hasMetaFlag(Lzk::DeviceTypeId type)
{
    const int id = Lzk::toInt(type);
    return id == 176 || id == 177 || id == 273;
}

Lzk::DeviceData defaultTemplate()
{
    Lzk::tDeviceData record;
    record.deviceTypeId = 132;
    record.firmwareVersion = Lzk::FirmwareVersionNumber(0, 9, 10, 0).toUint32();
    record.serial = 12345;
    record.startupPreset = 255;
    record.nComponentsClaimed = 1;
    const QByteArray name("Mock Device");
    std::memcpy(record.name.data(), name.constData(), size_t(name.size()));
    record.vendorId = 1;
    return Lzk::DeviceData(record);
}

} // namespace MockFactoryDetail

MockDeviceFactory::MockDeviceFactory(const Lzk::DeviceConfigRepo *configRepo)
    : m_templateData(MockFactoryDetail::defaultTemplate())
    , m_configRepo(configRepo)
{}

void MockDeviceFactory::setVendorId(Lzk::VendorId vendor)
{
    m_templateData.setVendorId(vendor);
}

void MockDeviceFactory::setDeviceTypeId(Lzk::DeviceTypeId type)
{
    Lzk::tDeviceData &record = m_templateData.data();
    record.deviceTypeId = quint16(Lzk::toInt(type));
    record.metaFlags = MockFactoryDetail::hasMetaFlag(type) ? 1 : 0;
}

void MockDeviceFactory::setHardwareFeatures(quint32 features)
{
    m_templateData.data().hardwareFeatures = features;
}

void MockDeviceFactory::setSpecMini(const Lzk::DeviceSpecMini &spec)
{
    setVendorId(spec.vendorId);
    setDeviceTypeId(spec.deviceTypeId);
    m_specMini = spec;
}

void MockDeviceFactory::setName(const QString &name)
{
    m_templateData.setName(name);
}

void MockDeviceFactory::setModelName(const QString &name)
{
    m_modelName = name;
}

void MockDeviceFactory::setFirmwareVariant(quint8 variant)
{
    m_templateData.data().firmwareVariant = variant;
}

void MockDeviceFactory::setFirmwareVersion(const Lzk::FirmwareVersionNumber &version)
{
    m_templateData.data().firmwareVersion = version.toUint32();
}

void MockDeviceFactory::setFirmwareVersionToCurrent(const FirmwareRepositoryUniversal &firmwareRepo)
{
    setFirmwareVersion(currentFirmware(firmwareRepo, m_templateData));
}

std::unique_ptr<BsaMockDevice> MockDeviceFactory::buildBsaDevice() const
{
    Q_ASSERT(m_configRepo);
    const std::unique_ptr<Lzk::DPreset> preset
        = m_configRepo->createEmptyPresetUP(Lzk::PresetTypeId{252});
    auto device = std::make_unique<BsaMockDevice>(m_templateData, m_configRepo, takeUniqueId());
    device->setAnswerDelay(defaultAnswerDelayMs);
    device->setLivePreset(preset.get());
    const QByteArray modelInfo
        = buildModelInfoExtension(m_modelName, m_specMini.modelId(), std::nullopt, QString());
    device->setDeviceDataExtension(Lzk::DeviceDataExtension(QList<QByteArray>{modelInfo}));
    return device;
}

Lzk::FirmwareVersionNumber
MockDeviceFactory::currentFirmware(const FirmwareRepositoryUniversal &firmwareRepo,
                                   const Lzk::DeviceData &device)
{
    const Lzk::FirmwareVersionNumber indexed = firmwareRepo.versionNumber(device);
    bool complete = true;
    for (int i = 0; i < 4; ++i)
        complete = complete && indexed.part(i) >= 0;
    if (complete)
        return indexed;
    const Lzk::DeviceTypeId type = device.typeId();
    if (Lzk::toInt(type) == 154)
        return {0, 103, 0, 0};
    if (DeviceConfigHelper::isZprHardware(type))
        return {1, 2, 0, 0};
    return {1, 0, 0, 0};
}

} // namespace Lzl
