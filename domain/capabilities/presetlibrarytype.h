#pragma once

namespace Lzl {

// Kind of read-only preset library a device holds; the firmware index files libraries by
// this number.
enum class PresetLibraryType : int {
    VendorLibrary = 0,
};

} // namespace Lzl
