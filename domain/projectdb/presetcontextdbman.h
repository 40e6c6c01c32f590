#pragma once

#include <base/presettree/presetcontext.h>

namespace Lzl {

class DbManager;

// Context values of a project's presets, read from the project's settings and demo row.
class PresetContextDbMan final : public Lzk::PresetContext
{
    Q_OBJECT
public:
    explicit PresetContextDbMan(const DbManager *manager);

    // Connects to the manager's settings table; call once after its models exist.
    void init();
    void notifyAmpCharacteristicChanged();

    QVariant readValue(const Lzk::TIAddr &address) const override;
    bool hasAddress(const Lzk::TIAddr &address) const override;
    Lzk::DeviceSpecMini deviceSpecMini() const override;

    static const Lzk::TIAddr &deviceTypeIdAddress();
    static const Lzk::TIAddr &availableInputsAddress();
    static const Lzk::TIAddr &ampCharacteristicAddress();

private:
    const DbManager *m_manager;
};

} // namespace Lzl
