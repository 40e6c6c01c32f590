#include "itemfields.h"

#include "binaryerrors.h"

#include <base/presettree/treeitem.h>
#include <base/presettree/treeitemdescription.h>
#include <base/presettree/treeitemerror.h>

#include <optional>
#include <utility>

namespace Lzk::Bin {

namespace {

std::optional<qint64> rawOf(const TreeItemDescription &description, double value)
{
    try {
        return description.binaryValueFromVariant(QVariant(value));
    } catch (const IllegalItemData &) {
        return std::nullopt; // an open bound
    }
}

bool isLegalRaw(const TreeItemDescription &description, qint64 value)
{
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return false;
    if (!description.valueList().isEmpty())
        return value >= 0 && value < description.valueList().size();
    if (!description.isNumeric())
        return true;
    // Compare on the device grid, so that a legal value written and read back always passes.
    std::optional<qint64> low = rawOf(description, description.minimum());
    std::optional<qint64> high = rawOf(description, description.maximum());
    if (description.transformFactor() < 0)
        std::swap(low, high);
    return (!low || value >= *low) && (!high || value <= *high);
}

} // namespace

qint64 childBinaryValue(const TreeItem &item, QStringView tag)
{
    const TreeItem *child = item.child(tag, 0);
    return child->description()->binaryValueFromVariant(child->value());
}

void checkFieldFits(qint64 value, int bits, QStringView tag)
{
    if (value < 0 || (bits < 63 && value >= (qint64(1) << bits)))
        throw TreeExportFailure(QStringLiteral("Value %1 of \"%2\" does not fit into %3 bits")
                                    .arg(value)
                                    .arg(tag)
                                    .arg(bits));
}

bool exportFlag(const TreeItem &item, QStringView tag)
{
    return item.childData(tag, 0).toBool();
}

void importField(TreeItem &item, QStringView tag, qint64 value)
{
    TreeItem *child = item.child(tag, 0);
    if (!isLegalRaw(*child->description(), value))
        throw IllegalItemData(QVariant(value), tag.toString());
    child->setDataFromBinaryImported(static_cast<int>(value));
}

void importFlag(TreeItem &item, QStringView tag, bool value)
{
    item.child(tag, 0)->setData(QVariant(value));
}

} // namespace Lzk::Bin
