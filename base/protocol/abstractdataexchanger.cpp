#include "abstractdataexchanger.h"

namespace Lzk {

AbstractDataExchanger::~AbstractDataExchanger() = default;

} // namespace Lzk
