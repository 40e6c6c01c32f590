#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

// Byte-order helpers for the binary spectrum and measurement files, which are all
// little-endian whatever the host is.
namespace Lzk::LittleEndian {

template <std::size_t Size> struct UnsignedOfSize;
template <> struct UnsignedOfSize<1>
{
    using type = std::uint8_t;
};
template <> struct UnsignedOfSize<2>
{
    using type = std::uint16_t;
};
template <> struct UnsignedOfSize<4>
{
    using type = std::uint32_t;
};
template <> struct UnsignedOfSize<8>
{
    using type = std::uint64_t;
};

template <typename T> T read(const char *bytes)
{
    static_assert(std::is_arithmetic_v<T>);
    using U = typename UnsignedOfSize<sizeof(T)>::type;
    U bits = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        bits |= U(U(static_cast<unsigned char>(bytes[i])) << (8 * i));
    return std::bit_cast<T>(bits);
}

template <typename T> void write(char *bytes, T value)
{
    static_assert(std::is_arithmetic_v<T>);
    using U = typename UnsignedOfSize<sizeof(T)>::type;
    const U bits = std::bit_cast<U>(value);
    for (std::size_t i = 0; i < sizeof(T); ++i)
        bytes[i] = char((bits >> (8 * i)) & 0xffu);
}

} // namespace Lzk::LittleEndian
