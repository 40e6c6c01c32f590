#include "mockdevicefactory.h"

#include "amp2mockdevice.h"
#include "amp2presetscheme.h"
#include "bsamockdevice.h"
#include "modelinfoextension.h"
#include "zprmockdevice.h"

#include <base/config/deviceconfigrepo.h>
#include <base/device/devicedataextension.h>
#include <base/devices/presetlistsyncer.h>
#include <base/presettree/dpreset.h>
#include <base/presettree/treeitem.h>
#include <base/presettree/treeitemaddresshelper.h>
#include <domain/capabilities/deviceconfighelper.h>
#include <domain/firmware/firmwarerepositoryuniversal.h>
#include <domain/projectdb/binarypresetlistsqlmodel.h>
#include <domain/projectdb/dbmanager.h>
#include <domain/projectdb/presetlistsqlmodel.h>
#include <domain/projectdb/projectsettings.h>

#include <QColor>
#include <QLoggingCategory>

#include <cmath>
#include <cstring>
#include <vector>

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

// The example channel a demo Amp2 device starts with: one input with seven EQ bands, feeding
// outputs 0 and 1 of a two-way speaker preset of the device's fixture list.
void writeAmp2ExampleChannel(Lzk::DPreset &preset)
{
    using Lzk::TIAddr;
    namespace Ah = Lzk::TreeItemAddressHelper;
    const TIAddr input = Ah::in(0);
    preset.setNChildren(TIAddr{"device"}, QStringLiteral("input"), 1);
    preset.setNChildren(input, QStringLiteral("eq"), 7);
    preset.writeValue(
        TIAddr{input, "speaker-preset-ref", "product-line-id"}, QStringLiteral("mock.sys1"), false);
    preset.writeValue(
        TIAddr{input, "speaker-preset-ref", "speaker-component-id"}, QStringLiteral("2way"), false);
    preset.writeValue(
        TIAddr{input, "speaker-preset-ref", "preset-id"}, QStringLiteral("default"), false);
    preset.writeValue(TIAddr{input, "inputtype"}, 3, false);
    preset.writeValue(TIAddr{input, "name"}, QStringLiteral("Example Channel"), false);
    preset.writeValue(TIAddr{input, "colour"}, QColor(5, 20, 178), false);
    for (int band = 0; band < 7; ++band) {
        Lzk::TreeItem *eq = preset.itemForAddress(TIAddr{input, "eq", band});
        eq->setChildData(u"frequency", 25.0 * std::pow(3.0, band));
        eq->setChildData(u"active", true);
        eq->setChildData(u"quality", 1.4);
        eq->setChildData(u"gain", 10.0 * std::cos(double(band)));
    }
    for (int output = 0; output < 2; ++output) {
        preset.writeValue(TIAddr{Ah::out(output), "input-ref"}, 0, false);
        preset.writeValue(TIAddr{Ah::out(output), "speaker-component-channel-id"}, output, false);
    }
}

// A settings table without its row reads like no settings at all.
const ProjectSettings *settingsRowOf(const DbManager &project)
{
    const ProjectSettings *settings = project.projectSettings();
    if (!settings || !settings->get(QStringLiteral("device_type_id")).isValid())
        return nullptr;
    return settings;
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

std::unique_ptr<Lzk::MockDevice> MockDeviceFactory::buildDevice(bool withFixture) const
{
    const Lzk::DeviceTypeId type = m_templateData.typeId();
    switch (Lzk::toInt(type)) {
    case 176:
    case 177:
        return buildAmp2Device(withFixture);
    case 273:
        return buildBsaDevice();
    default:
        return buildZprDevice(type);
    }
}

std::unique_ptr<Amp2MockDevice> MockDeviceFactory::buildAmp2Device(bool withFixture) const
{
    Q_ASSERT(m_configRepo);
    const std::unique_ptr<Lzk::DPreset> preset = Amp2::buildEmptyPreset(m_configRepo, m_specMini);
    if (withFixture)
        MockFactoryDetail::writeAmp2ExampleChannel(*preset);
    auto device = std::make_unique<Amp2MockDevice>(
        m_templateData, m_configRepo, m_specMini, takeUniqueId(), withFixture);
    device->setAnswerDelay(defaultAnswerDelayMs);
    device->setLivePreset(*preset);
    return device;
}

std::unique_ptr<ZprMockDevice> MockDeviceFactory::buildZprDevice(Lzk::DeviceTypeId type) const
{
    Q_ASSERT(m_configRepo);
    const std::unique_ptr<Lzk::DPreset> preset
        = m_configRepo->createEmptyPresetUP(DeviceConfigHelper::developerPresetIdByDeviceId(type));
    auto device = std::make_unique<ZprMockDevice>(m_templateData, m_configRepo, takeUniqueId());
    device->setAnswerDelay(defaultAnswerDelayMs);
    device->setLivePreset(preset.get());
    return device;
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

std::unique_ptr<ZprMockDevice>
MockDeviceFactory::buildDeviceFromDb(const DbManager &project,
                                     const FirmwareRepositoryUniversal &firmwareRepo)
{
    const DemoDeviceSingletonTable *demo = project.demoDeviceTable();
    const ProjectSettings *settings = MockFactoryDetail::settingsRowOf(project);

    setFirmwareVariant(9);
    m_templateData.setFeature(3, true);
    m_templateData.setFeature(8, true);
    m_templateData.setFeature(0, demo && demo->hasAnalog2());
    m_templateData.setFeature(1, demo && demo->hasAes());
    m_templateData.setFeature(2, demo && demo->hasDante());
    const QString demoName = demo ? demo->name() : QString();
    if (Lzk::DeviceData::validateName(demoName) == QValidator::Acceptable)
        m_templateData.setName(demoName);
    else
        qCDebug(lcSimFactory) << "Project device name not taken:" << demoName;

    const Lzk::DeviceTypeId type = settings ? settings->deviceTypeId() : Lzk::DeviceTypeId{0};
    setDeviceTypeId(type);
    setFirmwareVersionToCurrent(firmwareRepo);
    int vendor = settings ? settings->vendorId() : 255;
    if (vendor < 0 || vendor > 255)
        vendor = 255;
    setVendorId(Lzk::VendorId{quint8(vendor)});
    m_templateData.setGenericFlag(0, settings && settings->isFullUserSelectionMode());

    std::unique_ptr<ZprMockDevice> device = buildZprDevice(type);
    tryInstallProjectOnDevice(*device, project);
    return device;
}

void MockDeviceFactory::tryInstallProjectOnDevice(ZprMockDevice &device, const DbManager &project)
{
    if (const std::unique_ptr<BinaryPresetListSqlModel> binaries
        = project.buildBinaryPresetModel()) {
        for (int row = 0; row < binaries->rowCount(); ++row)
            device.addBinaryPreset(binaries->binaryPreset(row), false);
    } else {
        // Every preset is read before the first is stored, so a broken project installs nothing.
        const PresetListSqlModel *presets = project.presetListModel();
        std::vector<std::unique_ptr<Lzk::DPreset>> readable;
        bool complete = presets && presets->allPresetsBinaryConvertible();
        for (int row = 0; complete && row < presets->rowCount(); ++row) {
            readable.push_back(presets->preset(row, true));
            complete = readable.back() != nullptr;
        }
        if (!complete) {
            qCCritical(lcSimFactory) << "Project file used for MockDevice" << project.fnam()
                                     << "contains broken presets. Ignoring.";
            return;
        }
        for (const auto &preset : readable)
            device.addPreset(preset.get(), false);
    }

    if (Lzk::PresetListSyncer *syncer = device.presetListSyncer())
        syncer->recallPresetByIdx(Lzk::PresetInfoList::Index{0, false, 0}, {});
    // Input selection record: type 1, length 4, input 1.
    device.submitDeviceDataExtension(QByteArray("\x01\x04\x01\x00", 4), Lzk::Device::allComponents);
    if (const ProjectSettings *settings = MockFactoryDetail::settingsRowOf(project)) {
        device.submitDeviceDataExtension(
            buildModelInfoExtension(
                settings->modelName(), settings->modelId(), std::nullopt, QString()),
            Lzk::Device::allComponents);
    }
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
