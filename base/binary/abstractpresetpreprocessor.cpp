#include "abstractpresetpreprocessor.h"

#include <base/presettree/dpreset.h>

namespace Lzk {

AbstractPresetPreprocessor::~AbstractPresetPreprocessor() = default;

} // namespace Lzk
