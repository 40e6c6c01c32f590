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

BiquadParamExt toBiquadParamExt(const TreeItem *eq)
{
    BiquadParam param;
    param.freq = eq->childData(u"frequency", 0).toDouble();
    const int type = eq->childData(u"eqtype", 0).toInt();
    if (type < 0 || type > int(Eqtype::Allpass12))
        throw TreeItemDataOutOfRange(type, QStringLiteral("eqtype"));
    param.type = Eqtype(type);
    param.q = eq->childData(u"quality", 0).toDouble();
    param.gain = eq->childData(u"gain", 0).toDouble();
    return {param, eq->childData(u"active", 0).toBool()};
}

std::vector<BiquadParamExt> toBiquadParamExts(const TreeItem *channel)
{
    std::vector<BiquadParamExt> result;
    const QList<TreeItem *> eqs = channel->childrenByXmlTag(u"eq");
    result.reserve(eqs.size());
    for (const TreeItem *eq : eqs)
        result.push_back(toBiquadParamExt(eq));
    return result;
}

void writeBiquadParamExtToItem(const BiquadParamExt &param, TreeItem *eq)
{
    eq->setChildData(u"eqtype", int(param.first.type));
    eq->setChildData(u"frequency", param.first.freq);
    eq->setChildData(u"gain", param.first.gain);
    eq->setChildData(u"quality", param.first.q);
    eq->setChildData(u"active", param.second);
}

} // namespace Lzk
