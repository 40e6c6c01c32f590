#pragma once

namespace Lzk {

// Shape of one taper of a window; any other value leaves that side rectangular.
enum class WindowType : int {
    Tukey = 0,
    Planck = 1,
};

} // namespace Lzk
