#pragma once

#include <base/device/devicespecmini.h>
#include <base/presettree/presetcontext.h>

#include <memory>

namespace Lzk {
class DPreset;
} // namespace Lzk

namespace Lzl {

// Context of a ZPR user preset: owns a copy of the base preset the user preset is applied to,
// and answers the base preset itself, its input types, whether the device's amplifier is a
// user amplifier, and every base-preset value below "base-preset".
class UserPresetContext final : public Lzk::PresetContext
{
    Q_OBJECT
public:
    static const QString BasePreset; // "base-preset"
    static const QString InputTypes; // "input-types"
    static const QString UserAmp;    // "user-amp"

    UserPresetContext();
    ~UserPresetContext() override;

    // Announces "base-preset" and "input-types" every time, also for an equal preset; an empty
    // pointer removes the base preset and the context answers nothing.
    void setBasePreset(std::unique_ptr<Lzk::DPreset> basePreset);
    const Lzk::DPreset *basePreset() const { return m_basePreset.get(); }
    // Announces "user-amp" only when the spec changes.
    void setDeviceSpecMini(const Lzk::DeviceSpecMini &spec);

    QVariant readValue(const Lzk::TIAddr &address) const override;
    bool hasAddress(const Lzk::TIAddr &address) const override;
    Lzk::DeviceSpecMini deviceSpecMini() const override { return m_spec; }

    bool isUserAmp() const;

    // The context addresses it answers, every step at index 0.
    static Lzk::TIAddr basePresetAddr();
    static Lzk::TIAddr inputTypesAddr();
    static Lzk::TIAddr userAmpAddr();

private:
    std::unique_ptr<Lzk::DPreset> m_basePreset;
    Lzk::DeviceSpecMini m_spec;
};

} // namespace Lzl
