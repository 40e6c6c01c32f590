#include "userpresetcontext.h"

#include <base/device/deviceenums.h>
#include <base/hardware/amplifiercharacteristic.h>
#include <base/presettree/dpreset.h>
#include <base/presettree/treeitemaddresshelper.h>

namespace Lzl {

namespace {

const QString contextTag = QStringLiteral("context");

// True when `address` starts with all steps of `prefix`.
bool liesBelow(const Lzk::TIAddr &address, const Lzk::TIAddr &prefix)
{
    return address.size() >= prefix.size() && address.upToLevel(prefix.size()) == prefix;
}

} // namespace

const QString UserPresetContext::BasePreset = QStringLiteral("base-preset");
const QString UserPresetContext::InputTypes = QStringLiteral("input-types");
const QString UserPresetContext::UserAmp = QStringLiteral("user-amp");

UserPresetContext::UserPresetContext() = default;

UserPresetContext::~UserPresetContext() = default;

Lzk::TIAddr UserPresetContext::basePresetAddr()
{
    return Lzk::TIAddr{contextTag, BasePreset};
}

Lzk::TIAddr UserPresetContext::inputTypesAddr()
{
    return Lzk::TIAddr{contextTag, InputTypes};
}

Lzk::TIAddr UserPresetContext::userAmpAddr()
{
    return Lzk::TIAddr{contextTag, UserAmp};
}

void UserPresetContext::setBasePreset(std::unique_ptr<Lzk::DPreset> basePreset)
{
    // The old preset goes only once the new one is in place, so no reader meets a dangling one.
    std::unique_ptr<Lzk::DPreset> old = std::exchange(m_basePreset, std::move(basePreset));
    emit valueChanged(basePresetAddr());
    emit valueChanged(inputTypesAddr());
    old.reset();
}

void UserPresetContext::setDeviceSpecMini(const Lzk::DeviceSpecMini &spec)
{
    if (spec == m_spec)
        return;
    m_spec = spec;
    emit valueChanged(userAmpAddr());
}

bool UserPresetContext::isUserAmp() const
{
    const Lzk::AmplifierCharacteristic amp(m_spec.deviceTypeId, Lzk::ExtendedBridgingMode{});
    return amp.isUserAmp();
}

QVariant UserPresetContext::readValue(const Lzk::TIAddr &address) const
{
    if (!m_basePreset)
        return {};
    if (address == inputTypesAddr()) {
        const QList<int> values = Lzk::TreeItemAddressHelper::readIntList(
            m_basePreset.get(),
            Lzk::TIBAddr{"device", "input", Lzk::TIBAddr::Wildcard(), "inputtype"});
        QList<Lzk::Inputtype> types;
        types.reserve(values.size());
        for (const int value : values)
            types.append(Lzk::Inputtype(value));
        return QVariant::fromValue(types);
    }
    if (address == basePresetAddr())
        return QVariant::fromValue(m_basePreset.get());
    if (address == userAmpAddr())
        return isUserAmp();
    if (liesBelow(address, basePresetAddr()) && address.size() > 2)
        return m_basePreset->readValue(address.relativeFromLevel(2));
    return {};
}

bool UserPresetContext::hasAddress(const Lzk::TIAddr &address) const
{
    if (address == inputTypesAddr() || address == basePresetAddr() || address == userAmpAddr())
        return m_basePreset != nullptr;
    if (m_basePreset && liesBelow(address, basePresetAddr()) && address.size() > 2)
        return m_basePreset->hasAddress(address.relativeFromLevel(2));
    return false;
}

} // namespace Lzl
