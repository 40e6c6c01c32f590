#include "abstractbinarymapperfactory.h"

#include "presetbinaryfilemapperinterface.h"

namespace Lzk {

AbstractBinaryMapperFactory::~AbstractBinaryMapperFactory() = default;

} // namespace Lzk
