#include "itemfields.h"

#include "binaryerrors.h"

#include <base/core/logging.h>
#include <base/presettree/tiaddr.h>
#include <base/presettree/treeitem.h>
#include <base/presettree/treeitemdescription.h>
#include <base/presettree/treeitemerror.h>

#include <limits>

namespace Lzk::Bin {

qint64 childBinaryValue(const TreeItem &item, QStringView tag)
{
    const TreeItem *child = item.child(tag, 0);
    return child->description()->binaryValueFromVariant(child->value());
}

qint64 fieldValue(const TreeItem &item, QStringView tag, int bits)
{
    const qint64 value = childBinaryValue(item, tag);
    const TreeItem *child = item.child(tag, 0);
    const qint64 top = bits < 63 ? (qint64(1) << bits) - 1 : std::numeric_limits<qint64>::max();
    if (value >= 0 && value <= top)
        return value;
    if (!child->hasLegalValue())
        throw TreeExportFailure(QStringLiteral("Value %1 of \"%2\" does not fit into %3 bits")
                                    .arg(value)
                                    .arg(tag)
                                    .arg(bits));
    const qint64 clamped = value < 0 ? 0 : top;
    qCWarning(lcBinary).noquote()
        << QStringLiteral("Value %1 of \"%2\" at %3 clamped to %4 to fit into %5 bits")
               .arg(value)
               .arg(tag)
               .arg(child->addressInPreset().toString())
               .arg(clamped)
               .arg(bits);
    return clamped;
}

bool exportFlag(const TreeItem &item, QStringView tag)
{
    return item.childData(tag, 0).toBool();
}

void importField(TreeItem &item, QStringView tag, qint64 value)
{
    TreeItem *child = item.child(tag, 0);
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        throw IllegalItemData(QVariant(value), tag.toString());
    child->setDataFromBinaryImported(static_cast<int>(value));
}

void importFlag(TreeItem &item, QStringView tag, bool value)
{
    item.child(tag, 0)->setData(QVariant(value));
}

} // namespace Lzk::Bin
