#include "palette.h"

namespace Lzk {

Palette &Palette::instance()
{
    static Palette palette;
    return palette;
}

} // namespace Lzk
