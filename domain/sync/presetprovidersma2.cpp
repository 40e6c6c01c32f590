#include "presetprovidersma2.h"

#include <domain/deviceutils/deviceinputs.h>

namespace Lzl {

PresetProviderSma2::PresetProviderSma2(SyncManagerAmp2 *manager, QObject *parent)
    : QObject(parent)
{
    setManager(manager);
}

void PresetProviderSma2::setManager(SyncManagerAmp2 *manager)
{
    if (manager == m_manager)
        return;
    disconnect(m_linkConnection);
    m_manager = manager;
    if (m_manager) {
        m_linkConnection = connect(m_manager,
                                   &AbstractSyncManager::linkStateChanged,
                                   this,
                                   &PresetProviderSma2::updateState);
    }
    emit managerChanged();
    updateState();
}

Lzk::DPreset *PresetProviderSma2::preset()
{
    return m_manager ? m_manager->workingPreset() : nullptr;
}

void PresetProviderSma2::push()
{
    if (m_manager)
        m_manager->syncPresetToDevice(false);
}

int PresetProviderSma2::state() const
{
    if (!m_manager)
        return NotInStep;
    switch (m_manager->currentLinkStateForCategory(AbstractSyncManager::PresetLink)) {
    case AbstractSyncManager::InSync:
        return Ready;
    case AbstractSyncManager::Unreadable:
        return Unreadable;
    case AbstractSyncManager::Syncing:
    case AbstractSyncManager::OutOfSync:
        break;
    }
    return NotInStep;
}

void PresetProviderSma2::fetch(const std::function<void()> &onDone,
                               const std::function<void()> &onFailure)
{
    if (!m_manager) {
        onFailure();
        return;
    }
    m_manager->resyncPreset(onDone, onFailure, false);
}

QList<Lzk::Inputtype> PresetProviderSma2::availableInputTypes() const
{
    return m_manager ? supportedInputTypes(m_manager->deviceData()) : QList<Lzk::Inputtype>{};
}

void PresetProviderSma2::updateState()
{
    const int now = state();
    if (now == m_lastState)
        return;
    m_lastState = now;
    emit stateChanged();
}

} // namespace Lzl
