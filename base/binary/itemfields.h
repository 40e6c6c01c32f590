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

// The child's device integer for an unsigned field of `bits` bits. A value the item allows but
// the field cannot hold is clamped to the field with a warning naming the item; a value the
// item forbids that does not fit throws TreeExportFailure. Never wrapped.
qint64 fieldValue(const TreeItem &item, QStringView tag, int bits);

template <typename F>
F exportField(const TreeItem &item, QStringView tag, int bits = std::numeric_limits<F>::digits)
{
    static_assert(std::is_unsigned_v<F>);
    return static_cast<F>(fieldValue(item, tag, bits));
}

bool exportFlag(const TreeItem &item, QStringView tag);

// Hands a stored integer to the child through the tree's import path, which keeps a number
// outside the item's range for the repair and the error reports; an index outside an
// enumeration, or a number no int holds, throws IllegalItemData.
void importField(TreeItem &item, QStringView tag, qint64 value);
void importFlag(TreeItem &item, QStringView tag, bool value);

// Returns bits with mask set or cleared.
template <typename F> F withFlag(F bits, F mask, bool set)
{
    return set ? F(bits | mask) : F(bits & ~mask);
}

} // namespace Bin
} // namespace Lzk
