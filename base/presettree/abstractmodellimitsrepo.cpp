#include "abstractmodellimitsrepo.h"

namespace Lzk {

AbstractModelLimitsRepo::~AbstractModelLimitsRepo() = default;

} // namespace Lzk
