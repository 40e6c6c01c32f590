#include "abstractheader.h"

namespace Lzk {

AbstractHeader::~AbstractHeader() = default;

} // namespace Lzk
