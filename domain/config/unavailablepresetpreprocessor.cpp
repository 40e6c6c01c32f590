#include "unavailablepresetpreprocessor.h"

#include <base/binary/binaryerrors.h>
#include <base/device/devicedata.h>
#include <base/presettree/dpreset.h>

namespace Lzl {

UnavailablePresetPreprocessor::UnavailablePresetPreprocessor(const QString &familyName)
    : m_familyName(familyName)
{}

QString UnavailablePresetPreprocessor::reason() const
{
    return QStringLiteral("%1 presets cannot be prepared for devices in this build")
        .arg(m_familyName);
}

Lzk::AbstractPresetPreprocessor::Parts
UnavailablePresetPreprocessor::process(const Lzk::DPreset &preset,
                                       const Lzk::DeviceData &deviceData) const
{
    const Lzk::TreeItem *name = preset.itemForAddressOrNull({"device", "name"});
    throw Lzk::PresetIncompatible(
        name ? name->value().toString() : QString(), deviceData.name(), reason());
}

std::unique_ptr<Lzk::DPreset>
UnavailablePresetPreprocessor::unprocess(Parts parts, const Lzk::DeviceData &) const
{
    throw Lzk::PresetUnprocessingError(int(parts.size()), reason());
}

} // namespace Lzl
