#include "filteritems.h"

#include <base/presettree/treeitem.h>
#include <base/presettree/treeitemerror.h>

namespace Lzk {

namespace {

int checkedChild(const TreeItem &item, const QString &tag, int index, int maximum)
{
    const int value = item.childData(tag, index).toInt();
    if (value < 0 || value > maximum)
        throw TreeItemDataOutOfRange(value, tag);
    return value;
}

} // namespace

Filtertype readFilterType(const TreeItem &item, int index)
{
    return static_cast<Filtertype>(checkedChild(item, QStringLiteral("filtertype"), index, 1));
}

IrWindowing readIrWindowing(const TreeItem &item, int index)
{
    return static_cast<IrWindowing>(checkedChild(item, QStringLiteral("ir-windowing"), index, 2));
}

WindowType readWindowType(const TreeItem &item, int index)
{
    return static_cast<WindowType>(checkedChild(item, QStringLiteral("window-type"), index, 1));
}

} // namespace Lzk
