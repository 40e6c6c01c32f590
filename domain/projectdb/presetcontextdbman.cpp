#include "presetcontextdbman.h"

#include "dbmanager.h"
#include "projectsettings.h"

#include <QVariantList>

namespace Lzl {

PresetContextDbMan::PresetContextDbMan(const DbManager *manager)
    : m_manager(manager)
{}

const Lzk::TIAddr &PresetContextDbMan::deviceTypeIdAddress()
{
    static const Lzk::TIAddr address = Lzk::TIAddr::fromString(u"/context/device-type-id");
    return address;
}

const Lzk::TIAddr &PresetContextDbMan::availableInputsAddress()
{
    static const Lzk::TIAddr address = Lzk::TIAddr::fromString(u"/context/available-inputs");
    return address;
}

const Lzk::TIAddr &PresetContextDbMan::ampCharacteristicAddress()
{
    static const Lzk::TIAddr address
        = Lzk::TIAddr::fromString(u"/context/amplifier-characteristic");
    return address;
}

void PresetContextDbMan::init()
{
    if (const ProjectSettings *settings = m_manager->projectSettings()) {
        connect(settings,
                &Lzk::SqlSingeltonTable::somethingChanged,
                this,
                [this](const QString &column) {
                    if (column == u"device_type_id")
                        emit valueChanged(deviceTypeIdAddress());
                });
    }
    if (const DemoDeviceSingletonTable *demo = m_manager->demoDeviceTable()) {
        connect(demo, &Lzk::SqlSingeltonTable::somethingChanged, this, [this] {
            emit valueChanged(availableInputsAddress());
        });
    }
}

void PresetContextDbMan::notifyAmpCharacteristicChanged()
{
    emit valueChanged(ampCharacteristicAddress());
    emit valueChanged(deviceTypeIdAddress());
    emit valueChanged(availableInputsAddress());
}

QVariant PresetContextDbMan::readValue(const Lzk::TIAddr &address) const
{
    if (address == deviceTypeIdAddress()) {
        const ProjectSettings *settings = m_manager->projectSettings();
        return settings ? Lzk::toInt(settings->deviceTypeId()) : 0;
    }
    if (address == availableInputsAddress()) {
        QVariantList inputs;
        const QList<Lzk::UserInputType> types
            = availableUserInputTypes(m_manager->demoDeviceTable());
        for (const Lzk::UserInputType type : types)
            inputs.append(int(type));
        return inputs;
    }
    // Read through the pointer at every use: the characteristic changes with the settings.
    if (address == ampCharacteristicAddress())
        return QVariant::fromValue(&m_manager->ampCharacteristic());
    return {};
}

bool PresetContextDbMan::hasAddress(const Lzk::TIAddr &address) const
{
    return address == deviceTypeIdAddress() || address == availableInputsAddress()
           || address == ampCharacteristicAddress();
}

Lzk::DeviceSpecMini PresetContextDbMan::deviceSpecMini() const
{
    const ProjectSettings *settings = m_manager->projectSettings();
    if (!settings)
        return {};
    return Lzk::DeviceSpecMini(Lzk::VendorId(quint8(settings->vendorId())),
                               settings->deviceTypeId(),
                               {settings->modelId()});
}

} // namespace Lzl
