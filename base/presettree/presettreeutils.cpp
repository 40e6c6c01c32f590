#include "presettreeutils.h"

#include "treeitem.h"
#include "treeitemdescription.h"
#include "treeitemerror.h"

namespace Lzk {

const QStringList EqTags{QStringLiteral("eqtype"),
                         QStringLiteral("frequency"),
                         QStringLiteral("gain"),
                         QStringLiteral("quality"),
                         QStringLiteral("active")};
const QStringList FilterTags{QStringLiteral("characteristic"),
                             QStringLiteral("filtertype"),
                             QStringLiteral("frequency"),
                             QStringLiteral("order"),
                             QStringLiteral("active")};
const QList<int> EqTypesWithGain{4, 5, 6, 7, 8};
const QList<int> EqTypesWithQ{1, 3, 4, 6, 8, 10};

namespace {

bool isActive(const TreeItem *item)
{
    return item->childData(u"active", 0).toBool();
}

int countActive(const TreeItem *channel, QStringView tag)
{
    const QList<TreeItem *> children = channel->childrenByXmlTag(tag);
    return int(std::count_if(children.cbegin(), children.cend(), isActive));
}

void collectFiltered(TreeItem *item,
                     const std::function<bool(const TreeItem *)> &keep,
                     QList<TreeItem *> &result)
{
    if (keep(item))
        result.append(item);
    for (TreeItem *child : item->children())
        collectFiltered(child, keep, result);
}

} // namespace

int countParallelResources(const QList<TreeItem *> &items,
                           const QList<QSet<int>> &indexSets,
                           const std::function<int(const TreeItem *)> &cost)
{
    int total = 0;
    for (const QSet<int> &set : indexSets) {
        int largest = 0;
        for (const int k : set)
            largest = std::max(largest, cost(items.at(k)));
        total += largest;
    }
    return total;
}

int nBiquadsForChannel(const TreeItem *channel)
{
    int n = countActive(channel, u"eq");
    const QList<TreeItem *> filters = channel->childrenByXmlTag(u"filter");
    for (const TreeItem *filter : filters) {
        if (isActive(filter))
            n += (filter->childData(u"order", 0).toInt() + 1) / 2;
    }
    return n;
}

int nActiveAutoEqsForChannel(const TreeItem *channel)
{
    return countActive(channel, u"auto-eq");
}

int nTaps(const TreeItem *channel)
{
    int taps = 0;
    const QList<TreeItem *> firs = channel->childrenByXmlTag(u"crossover-fir");
    for (const TreeItem *fir : firs) {
        if (isActive(fir))
            taps += fir->childData(u"taps", 0).toInt();
    }
    return taps;
}

int countDelaySamples(const QList<TreeItem *> &items)
{
    int samples = 0;
    for (const TreeItem *item : items)
        samples += item->childData(u"delay", 0).toInt();
    return samples;
}

bool noneActive(const QList<TreeItem *> &items)
{
    return std::none_of(items.cbegin(), items.cend(), isActive);
}

QList<TreeItem *> filterSubtree(TreeItem *item, const std::function<bool(const TreeItem *)> &keep)
{
    QList<TreeItem *> result;
    collectFiltered(item, keep, result);
    return result;
}

void repairRangeViolations(TreeItem *item)
{
    if (!item->hasLegalValue()) {
        // A value that cleaning cannot make legal keeps its value.
        const QVariant cleaned = item->description()->cleanData(item->value());
        if (item->description()->isLegalValue(cleaned))
            item->setData(cleaned);
    }
    for (TreeItem *child : item->children())
        repairRangeViolations(child);
}

bool areValuesIdentical(const TreeItem *a, const TreeItem *b)
{
    const QList<TreeItemConnection> &connections = a->description()->connections();
    if (connections.isEmpty())
        return a->valueEquals(b->value());
    for (const TreeItemConnection &connection : connections) {
        const QList<TreeItem *> childrenA = a->childrenByXmlTag(connection.description->xmlTag());
        const QList<TreeItem *> childrenB = b->childrenByXmlTag(connection.description->xmlTag());
        if (childrenA.size() != childrenB.size())
            return false;
        for (qsizetype i = 0; i < childrenA.size(); ++i) {
            if (!areValuesIdentical(childrenA.at(i), childrenB.at(i)))
                return false;
        }
    }
    return true;
}

bool areEqsIdentical(const TreeItem *a, const TreeItem *b)
{
    return std::all_of(EqTags.cbegin(), EqTags.cend(), [&](const QString &tag) {
        return a->child(tag, 0)->valueEquals(b->childData(tag, 0));
    });
}

void copyChildValue(const TreeItem *source, TreeItem *destination, const QString &tag)
{
    destination->setChildData(tag, source->childData(tag, 0));
}

void setNActiveChildItems(TreeItem *item, const QString &tag, int count)
{
    const TreeItemConnection connection = item->description()->connectionTo(tag);
    if (count == 0 && connection.maxCount == 0)
        return;
    const bool hasActive = connection.description && connection.description->hasChild(u"active");
    if (count < connection.minCount) {
        if (!hasActive)
            throw IllegalChildArraySizeError(count, item->xmlTag(), connection);
        item->resizeChildArray(tag, connection.minCount);
        const QList<TreeItem *> children = item->childrenByXmlTag(tag);
        for (qsizetype i = 0; i < children.size(); ++i)
            children.at(i)->setChildData(u"active", i < count);
        return;
    }
    item->resizeChildArray(tag, count);
    if (!hasActive)
        return;
    const QList<TreeItem *> children = item->childrenByXmlTag(tag);
    for (TreeItem *child : children)
        child->setChildData(u"active", true);
}

bool isEqValueMeaningful(const TreeItem *item)
{
    const TreeItem *parent = item->parentItem();
    if (!parent || parent->xmlTag() != u"eq")
        return true;
    const int type = parent->childData(u"eqtype", 0).toInt();
    if (item->xmlTag() == u"quality")
        return EqTypesWithQ.contains(type);
    if (item->xmlTag() == u"gain")
        return EqTypesWithGain.contains(type);
    return true;
}

QString printTreeContent(const TreeItem *item)
{
    if (item->children().isEmpty())
        return item->xmlTag() + QStringLiteral(": ") + item->value().toString();
    QStringList parts;
    for (const TreeItem *child : item->children())
        parts.append(printTreeContent(child));
    return item->xmlTag() + u'(' + parts.join(QStringLiteral(", ")) + u')';
}

double roundToItemAccuracy(double value, const TreeItemDescription *description)
{
    return description->variantFromBinaryValue(description->binaryValueFromVariant(value))
        .toDouble();
}

} // namespace Lzk
