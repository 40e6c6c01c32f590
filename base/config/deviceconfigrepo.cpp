#include "deviceconfigrepo.h"

#include <base/binary/presetbinaryfilemapperinterface.h>
#include <base/core/exception.h>
#include <base/device/devicedata.h>
#include <base/presettree/dpreset.h>
#include <base/presettree/presetxmlwriter.h>

namespace Lzk {

DeviceConfigRepo::DeviceConfigRepo(QObject *parent)
    : QObject(parent)
    , m_componentCounts{
          {DeviceTypeId{4}, 2},
          {DeviceTypeId{5}, 3},
          {DeviceTypeId{8}, 4},
          {DeviceTypeId{9}, 5},
          {DeviceTypeId{10}, 6},
          {DeviceTypeId{11}, 7},
          {DeviceTypeId{12}, 8},
          {DeviceTypeId{13}, 9},
          {DeviceTypeId{14}, 10},
          {DeviceTypeId{15}, 2},
          {DeviceTypeId{16}, 4},
          {DeviceTypeId{17}, 8},
          {DeviceTypeId{18}, 16},
          {DeviceTypeId{19}, 24},
          {DeviceTypeId{20}, 36},
      }
{}

DeviceConfigRepo::~DeviceConfigRepo() = default;

const ModelConfigRepo *DeviceConfigRepo::modelConfigRepo() const
{
    return nullptr;
}

int DeviceConfigRepo::nComponents(const DeviceData &deviceData) const
{
    const DeviceTypeId type = deviceTypeId(deviceData);
    if (isDeviceTypeConfigurableSystem(type))
        return deviceData.nComponentsClaimed();
    return m_componentCounts.value(type, 1);
}

bool DeviceConfigRepo::isDeviceTypeConfigurableSystem(DeviceTypeId deviceTypeId)
{
    return isConfigurableSystem(deviceTypeId);
}

const PresetDescription *DeviceConfigRepo::describedOrThrow(PresetTypeId presetTypeId) const
{
    const PresetDescription *description = configByPresetTypeId(presetTypeId);
    if (!description)
        throw Exception(
            QStringLiteral("No preset description for preset type %1.").arg(toInt(presetTypeId)));
    return description;
}

DPreset *DeviceConfigRepo::createEmptyPreset(PresetTypeId presetTypeId, QObject *parent) const
{
    auto preset = createEmptyPresetUP(presetTypeId);
    preset->setParent(parent);
    return preset.release();
}

std::unique_ptr<DPreset> DeviceConfigRepo::createEmptyPresetUP(PresetTypeId presetTypeId) const
{
    auto preset = std::make_unique<DPreset>(describedOrThrow(presetTypeId));
    preset->setPresetTypeId(presetTypeId);
    return preset;
}

QByteArray DeviceConfigRepo::createEmptyXmlPreset(PresetTypeId presetTypeId) const
{
    const std::unique_ptr<DPreset> preset = createEmptyPresetUP(presetTypeId);
    return PresetXmlWriter::presetToXml(preset.get());
}

bool DeviceConfigRepo::arePresetInfoFlagsSupported(const DeviceData &deviceData)
{
    return toInt(deviceTypeId(deviceData)) >= 22;
}

PresetTypeId DeviceConfigRepo::presetTypeId(const DPreset *preset)
{
    return preset->presetTypeId();
}

DeviceTypeId DeviceConfigRepo::deviceTypeId(const DeviceData &deviceData)
{
    return deviceData.typeId();
}

} // namespace Lzk
