#pragma once

#include <QtEndian>

#include <bit>
#include <type_traits>

namespace Lzk {

// Packed file and image fields are read and written byte by byte in little-endian order, so neither
// the host's byte order nor its alignment matters.
template <typename T> T loadLe(const char *p)
{
    static_assert(std::is_arithmetic_v<T>);
    if constexpr (std::is_same_v<T, float>)
        return std::bit_cast<float>(qFromLittleEndian<quint32>(p));
    else if constexpr (std::is_same_v<T, double>)
        return std::bit_cast<double>(qFromLittleEndian<quint64>(p));
    else if constexpr (sizeof(T) == 1)
        return static_cast<T>(*p);
    else
        return qFromLittleEndian<T>(p);
}

template <typename T> void storeLe(char *p, T value)
{
    static_assert(std::is_arithmetic_v<T>);
    if constexpr (std::is_same_v<T, float>)
        qToLittleEndian<quint32>(std::bit_cast<quint32>(value), p);
    else if constexpr (std::is_same_v<T, double>)
        qToLittleEndian<quint64>(std::bit_cast<quint64>(value), p);
    else if constexpr (sizeof(T) == 1)
        *p = static_cast<char>(value);
    else
        qToLittleEndian<T>(value, p);
}

// Bytes an element takes in an image: numbers their own size, records their packed size.
template <typename T> constexpr qsizetype binarySizeOf()
{
    if constexpr (std::is_arithmetic_v<T>)
        return static_cast<qsizetype>(sizeof(T));
    else
        return T::byteSize;
}

} // namespace Lzk
