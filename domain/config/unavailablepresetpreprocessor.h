#pragma once

#include <base/binary/abstractpresetpreprocessor.h>

#include <QString>

namespace Lzl {

// Holds the place of a device family's preprocessor that this build does not have yet: it
// refuses every preset instead of letting one go to the device unsplit.
class UnavailablePresetPreprocessor final : public Lzk::AbstractPresetPreprocessor
{
public:
    explicit UnavailablePresetPreprocessor(const QString &familyName);

    // Throws PresetIncompatible.
    Parts process(const Lzk::DPreset &preset, const Lzk::DeviceData &deviceData) const override;
    // Throws PresetUnprocessingError.
    std::unique_ptr<Lzk::DPreset> unprocess(Parts parts,
                                            const Lzk::DeviceData &deviceData) const override;

private:
    QString reason() const;

    QString m_familyName;
};

} // namespace Lzl
