#include "abstractpresetdescriptionrepo.h"

namespace Lzk {

AbstractPresetDescriptionRepo::~AbstractPresetDescriptionRepo() = default;

} // namespace Lzk
