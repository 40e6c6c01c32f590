#pragma once

#include "syncmanageramp2.h"

#include <domain/presetcontexts/presetprovider.h>

#include <QObject>
#include <QPointer>

namespace Lzl {

// The working preset of an Amp2 device as the controller windows and their QML parts see it.
// QML makes it without a manager and sets one later; until then it has no preset, is not in
// step, and fails every fetch.
// Not final: the QML engine derives from the types it creates.
class PresetProviderSma2 : public QObject, public PresetProvider
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Lzl::SyncManagerAmp2 *manager READ manager WRITE setManager NOTIFY managerChanged)
    Q_PROPERTY(int state READ state NOTIFY stateChanged)
public:
    explicit PresetProviderSma2(SyncManagerAmp2 *manager = nullptr, QObject *parent = nullptr);

    SyncManagerAmp2 *manager() const { return m_manager; }
    void setManager(SyncManagerAmp2 *manager);

    Lzk::DPreset *preset() override;
    // The request is not kept: the manager's link state tells how it went.
    Q_INVOKABLE void push() override;
    int state() const override;
    void fetch(const std::function<void()> &onDone,
               const std::function<void()> &onFailure) override;
    QList<Lzk::Inputtype> availableInputTypes() const override;

signals:
    void managerChanged();
    void stateChanged();

private:
    void updateState();

    QPointer<SyncManagerAmp2> m_manager; // not owned
    QMetaObject::Connection m_linkConnection;
    int m_lastState = NotInStep;
};

} // namespace Lzl
