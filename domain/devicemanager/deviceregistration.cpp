// Registration of found and injected devices: sync manager by type, resource state, look-ups.

#include "devicemanager.h"

#include <base/config/deviceconfigrepo.h>
#include <base/devices/device.h>
#include <base/devices/presetlistsynceramp2.h>
#include <base/devices/presetlistsynceruserbase.h>
#include <base/presettree/dpreset.h>
#include <domain/capabilities/deviceconfighelper.h>
#include <domain/resources/deviceresourcestate.h>
#include <domain/sync/syncmanageramp.h>
#include <domain/sync/syncmanageramp2.h>
#include <domain/sync/syncmanagerspeaker.h>

namespace Lzl {

namespace {

// The amplifier module's working preset is a user preset on its base: 6501, not 6500.
constexpr Lzk::PresetTypeId dmAmpWorkingPresetType{6501};
constexpr Lzk::PresetTypeId dmAmp2WorkingPresetType{4001};

} // namespace

void DeviceManager::injectDevice(Lzk::Device *device)
{
    notifyDeviceFound(device);
}

void DeviceManager::notifyDeviceFound(Lzk::Device *device)
{
    if (!m_syncManagers.contains(device)) {
        const Lzk::DeviceTypeId type = device->typeId();
        AbstractSyncManager *manager = nullptr;
        if (SyncManagerAmp::matchesDtiStatic(type)) {
            auto *amp = new SyncManagerAmp(m_repo->createEmptyPreset(dmAmpWorkingPresetType, this),
                                           device,
                                           this);
            connect(amp,
                    &SyncManagerAmp::syncFailed,
                    this,
                    [this, device](SyncFail code, Lzk::BasicRequest::FailureReason reason) {
                        emit syncFailed(device, code, reason);
                    });
            manager = amp;
        } else if (SyncManagerSpeaker::matchesDtiStatic(type)) {
            const Lzk::PresetTypeId presetType = DeviceConfigHelper::developerPresetIdByDeviceId(type);
            manager = new SyncManagerSpeaker(m_repo->createEmptyPreset(presetType, this),
                                             device,
                                             this);
        } else if (SyncManagerAmp2::matchesDtiStatic(type)) {
            manager = new SyncManagerAmp2(m_repo->createEmptyPreset(dmAmp2WorkingPresetType, this),
                                          device,
                                          m_repo->modelConfigRepo(),
                                          this);
        }
        if (manager) {
            m_syncManagers.insert(device, manager);
            m_linkInterests.emplace_back(m_basicCats, manager);
        }
    }
    // Decided once, by what the device showed when first announced.
    if (!m_announced.contains(device)) {
        m_announced.insert(device);
        if (DeviceConfigHelper::hasCusConSupport(device->deviceData()))
            m_resourceStates.insert(device, new DeviceResourceState(device, this));
    }
    emit deviceFound(device);
}

void DeviceManager::setBasicSyncCategories(QSet<AbstractSyncManager::LinkCategory> categories)
{
    m_basicCats = std::move(categories);
}

Lzk::PresetListSyncer *DeviceManager::buildPresetListSyncer(Lzk::Device *device,
                                                            const Lzk::DeviceData &data) const
{
    if (DeviceConfigHelper::presetStructure(data) == PresetStructure::Amp2Scheme)
        return new Lzk::PresetListSyncerAmp2(device,
                                             DeviceConfigHelper::hasDspAmpAmpPresets(data.typeId()));
    return new Lzk::PresetListSyncerUserBase(device);
}

AbstractSyncManager *DeviceManager::syncerForDevice(const Lzk::Device *device) const
{
    return m_syncManagers.value(device);
}

DeviceResourceState *DeviceManager::resourceStateForDevice(const Lzk::Device *device) const
{
    return m_resourceStates.value(device);
}

DeviceUserPresetModel *DeviceManager::userPresetListModelForDevice(const Lzk::Device *)
{
    return nullptr;
}

} // namespace Lzl
