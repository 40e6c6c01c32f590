#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

namespace Lzk {

class TreeItem;
class TreeItemDescription;

// The value children of an EQ item and of a crossover filter item, in this order.
extern const QStringList EqTags;
extern const QStringList FilterTags;
// EQ types (indexes of the "eqtype" value list) whose gain, or quality, has an effect.
extern const QList<int> EqTypesWithGain;
extern const QList<int> EqTypesWithQ;

// Sums over the index sets the largest cost within each set (never below 0).
int countParallelResources(const QList<TreeItem *> &items,
                           const QList<QSet<int>> &indexSets,
                           const std::function<int(const TreeItem *)> &cost);
// One per active EQ, (order + 1) / 2 per active filter.
int nBiquadsForChannel(const TreeItem *channel);
int nActiveAutoEqsForChannel(const TreeItem *channel);
// Taps of the active crossover FIRs.
int nTaps(const TreeItem *channel);
int countDelaySamples(const QList<TreeItem *> &items);
bool noneActive(const QList<TreeItem *> &items);
// Pre-order.
QList<TreeItem *> filterSubtree(TreeItem *item, const std::function<bool(const TreeItem *)> &keep);
// Cleans every illegal value of the subtree that cleaning can repair.
void repairRangeViolations(TreeItem *item);
bool areValuesIdentical(const TreeItem *a, const TreeItem *b);
bool areEqsIdentical(const TreeItem *a, const TreeItem *b);
void copyChildValue(const TreeItem *source, TreeItem *destination, const QString &tag);
// Exactly count children of the tag end up active; below the minimum the array keeps its
// minimum size. Throws IllegalChildArraySizeError.
void setNActiveChildItems(TreeItem *item, const QString &tag, int count);
// False only for a gain or quality that the type of its EQ ignores.
bool isEqValueMeaningful(const TreeItem *item);
// "device(name: A, input(gain: 0, mute: false))".
QString printTreeContent(const TreeItem *item);
// The number as it comes back from the item type's device integer.
double roundToItemAccuracy(double value, const TreeItemDescription *description);

} // namespace Lzk
