#include "binaryinput.h"

namespace Lzk::BinaryInput {

std::optional<std::uint64_t> remainingBytes(std::istream &in)
{
    if (!in)
        return std::nullopt;
    const std::istream::pos_type here = in.tellg();
    if (here == std::istream::pos_type(-1))
        return std::nullopt;
    in.seekg(0, std::ios::end);
    const std::istream::pos_type end = in.tellg();
    in.seekg(here);
    if (!in || end == std::istream::pos_type(-1) || end < here) {
        in.clear();
        in.seekg(here);
        return std::nullopt;
    }
    return std::uint64_t(end - here);
}

} // namespace Lzk::BinaryInput
