#include "trivialpresetpreprocessor.h"

#include "binaryerrors.h"

#include <base/presettree/dpreset.h>

namespace Lzk {

AbstractPresetPreprocessor::Parts TrivialPresetPreprocessor::process(const DPreset &,
                                                                     const DeviceData &) const
{
    return {};
}

std::unique_ptr<DPreset> TrivialPresetPreprocessor::unprocess(Parts parts, const DeviceData &) const
{
    if (parts.size() != 1)
        throw PresetUnprocessingError(static_cast<int>(parts.size()),
                                      QStringLiteral("Not Implemented"));
    return std::move(parts.front());
}

} // namespace Lzk
