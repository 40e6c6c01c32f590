#include "presetbinaryfilemapperinterface.h"

namespace Lzk {

PresetBinaryFileMapperInterface::~PresetBinaryFileMapperInterface() = default;

} // namespace Lzk
