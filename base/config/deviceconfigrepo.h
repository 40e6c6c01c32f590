#pragma once

#include <base/binary/abstractbinarymapperfactory.h>
#include <base/device/deviceids.h>
#include <base/presettree/abstractpresetdescriptionrepo.h>

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <qqmlintegration.h>

#include <memory>

namespace Lzk {

class AbstractPresetPreprocessor;
class DPreset;
class DeviceData;
class ModelConfigRepo;
class PresetBinaryFileMapperInterface;
class PresetDescription;

// Turns a preset type id into its description, an empty preset and a new image mapper, and a
// device type into its preprocessor and component count. One instance lives for the whole run;
// nothing in it changes after construction.
class DeviceConfigRepo : public QObject,
                         public AbstractBinaryMapperFactory,
                         public AbstractPresetDescriptionRepo
{
    Q_OBJECT
    QML_ANONYMOUS
public:
    explicit DeviceConfigRepo(QObject *parent = nullptr);
    ~DeviceConfigRepo() override;

    // Null for a preset type without description.
    const PresetDescription *configByPresetTypeId(PresetTypeId presetTypeId) const override = 0;
    // A new mapper for the caller; empty when the preset type has no device image.
    std::unique_ptr<PresetBinaryFileMapperInterface>
    buildBinaryMapperForPresetTypeId(PresetTypeId presetTypeId) const override = 0;
    // Owned by the repository; never null.
    virtual const AbstractPresetPreprocessor *
    presetPreprocessor(DeviceTypeId deviceTypeId) const = 0;
    virtual const ModelConfigRepo *modelConfigRepo() const;

    // A configurable system reports its own count; other types by table, 1 when unlisted.
    int nComponents(const DeviceData &deviceData) const;
    static bool isDeviceTypeConfigurableSystem(DeviceTypeId deviceTypeId);
    // Both throw Exception for a preset type without description.
    DPreset *createEmptyPreset(PresetTypeId presetTypeId, QObject *parent) const;
    std::unique_ptr<DPreset> createEmptyPresetUP(PresetTypeId presetTypeId) const;
    // The empty preset as preset XML.
    QByteArray createEmptyXmlPreset(PresetTypeId presetTypeId) const;
    static bool arePresetInfoFlagsSupported(const DeviceData &deviceData);
    static PresetTypeId presetTypeId(const DPreset *preset);
    static DeviceTypeId deviceTypeId(const DeviceData &deviceData);

private:
    const PresetDescription *describedOrThrow(PresetTypeId presetTypeId) const;

    QHash<DeviceTypeId, int> m_componentCounts;
};

} // namespace Lzk
