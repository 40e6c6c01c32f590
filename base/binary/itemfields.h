#pragma once

#include <QStringView>
#include <QtGlobal>

#include <limits>
#include <type_traits>

namespace Lzk {

class TreeItem;

namespace Bin {

// The device integer of the first child with the tag, through its description's transform.
// Throws ChildNotFoundError or IllegalItemData.
qint64 childBinaryValue(const TreeItem &item, QStringView tag);

// Throws TreeExportFailure naming the tag when the value needs more than `bits` unsigned bits.
void checkFieldFits(qint64 value, int bits, QStringView tag);

// The child's device integer in an unsigned field of `bits` bits (the whole of F by
// default); a value that does not fit is refused, never wrapped.
template <typename F>
F exportField(const TreeItem &item, QStringView tag, int bits = std::numeric_limits<F>::digits)
{
    static_assert(std::is_unsigned_v<F>);
    const qint64 value = childBinaryValue(item, tag);
    checkFieldFits(value, bits, tag);
    return static_cast<F>(value);
}

bool exportFlag(const TreeItem &item, QStringView tag);

// Hands a stored integer to the child. A value that no legal item value converts to (an
// index outside the value list, a number outside the item's range) throws IllegalItemData,
// so a hostile image cannot leave an illegal tree.
void importField(TreeItem &item, QStringView tag, qint64 value);
void importFlag(TreeItem &item, QStringView tag, bool value);

// Returns bits with mask set or cleared.
template <typename F> F withFlag(F bits, F mask, bool set)
{
    return set ? F(bits | mask) : F(bits & ~mask);
}

} // namespace Bin
} // namespace Lzk
