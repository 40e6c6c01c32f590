#pragma once

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>

// Opening and size checks shared by the readers of binary spectrum and measurement files:
// every count from a header is checked against what the file holds before memory is
// taken for it.
namespace Lzk::BinaryInput {

// Bytes left between the read position and the end, when the stream can seek; the read
// position is left where it was.
std::optional<std::uint64_t> remainingBytes(std::istream &in);

// Opens the file for binary reading and returns its size. Throws Error "Could not open
// <path>." or, for a file shorter than minimumSize, "<headerError>: the file has only
// <size> bytes.".
template <typename Error>
std::uint64_t open(std::ifstream &stream,
                   const std::string &path,
                   std::uint64_t minimumSize,
                   const std::string &headerError)
{
    stream.open(path, std::ios::binary);
    if (!stream.is_open())
        throw Error("Could not open " + path + ".");
    const std::uint64_t size = remainingBytes(stream).value_or(0);
    if (size < minimumSize)
        throw Error(headerError + ": the file has only " + std::to_string(size) + " bytes.");
    return size;
}

// Throws Error "<format> file is truncated: <count> <items> need <needed> bytes of data,
// the file has <available>." when the data is short.
template <typename Error>
void requireData(std::uint64_t available,
                 std::uint64_t needed,
                 const std::string &format,
                 std::uint64_t count,
                 const std::string &items)
{
    if (available < needed)
        throw Error(format + " file is truncated: " + std::to_string(count) + " " + items + " need "
                    + std::to_string(needed) + " bytes of data, the file has "
                    + std::to_string(available) + ".");
}

} // namespace Lzk::BinaryInput
