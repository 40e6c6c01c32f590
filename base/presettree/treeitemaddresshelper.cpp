#include "treeitemaddresshelper.h"

#include "presettreeutils.h"
#include "treeitem.h"
#include "treeitemdescription.h"

#include <algorithm>

namespace Lzk {

namespace TreeItemAddressHelper {

namespace {

int deviceIntegerOr0(const DPreset *preset, const QString &tag)
{
    const TreeItem *item = itemOrNull(preset, TIAddr{"device", tag});
    return item ? item->description()->binaryValueFromVariant(item->value()) : 0;
}

} // namespace

TIAddr in(int i)
{
    return TIAddr{"device", "input", i};
}

TIAddr out(int i)
{
    return TIAddr{"device", "output", i};
}

TIBAddr allChannels()
{
    TIBAddr patterns{"device", "input", TIBAddr::Wildcard()};
    patterns << TIBAddr{"device", "output", TIBAddr::Wildcard()};
    return patterns;
}

int nInputs(const DPreset *preset)
{
    return preset->nChildren({"device"}, QStringLiteral("input"));
}

int nOutputs(const DPreset *preset)
{
    return preset->nChildren({"device"}, QStringLiteral("output"));
}

QString readPresetName(const DPreset *preset)
{
    return preset->readValue({"device", "name"}).toString();
}

int nUnits(const DPreset *preset)
{
    return readValueOr<int>(preset, {"device", "n-units"}, -1);
}

Samplerate readSamplerateEnum(const DPreset *preset)
{
    return Samplerate(static_cast<unsigned char>(deviceIntegerOr0(preset, "samplerate")));
}

XoverType readXoverType(const DPreset *preset)
{
    return XoverType(deviceIntegerOr0(preset, "xover-type"));
}

TreeItem *itemOrNull(const DPreset *preset, const TIAddr &address)
{
    if (!preset || address.isEmpty())
        return nullptr;
    return preset->itemForAddressOrNull(address);
}

QList<QVariant> readList(const DPreset *preset, const TIBAddr &patterns)
{
    QList<QVariant> result;
    const QList<TreeItem *> items = preset->itemsForAddress(patterns);
    result.reserve(items.size());
    for (const TreeItem *item : items)
        result.append(item->value());
    return result;
}

QList<int> readIntList(const DPreset *preset, const TIBAddr &patterns)
{
    return readList<int>(preset, patterns);
}

bool isAny(const DPreset *preset,
           const TIBAddr &patterns,
           const std::function<bool(const QVariant &)> &predicate)
{
    const QList<QVariant> values = readList(preset, patterns);
    return std::any_of(values.cbegin(), values.cend(), predicate);
}

bool isIdWithRespectToAddrs(const DPreset *a, const DPreset *b, const TIBAddr &patterns)
{
    const TIBAddr addressesA = a->compileAddrs(patterns);
    const TIBAddr addressesB = b->compileAddrs(patterns);
    if (addressesA != addressesB)
        return false;
    for (const TIAddr &address : addressesA) {
        if (!areValuesIdentical(a->itemForAddress(address), b->itemForAddress(address)))
            return false;
    }
    return true;
}

bool tryWrite(DPreset *preset, const TIAddr &address, const QVariant &value)
{
    if (!preset->hasAddress(address))
        return false;
    preset->writeValue(address, value, false);
    return true;
}

void writeBatch(DPreset *preset, const TIBAddr &patterns, const QVariant &value)
{
    const TIBAddr addresses = preset->compileAddrs(patterns);
    for (const TIAddr &address : addresses)
        preset->writeValue(address, value, false);
}

void removeAddr(DPreset *preset, const TIAddr &address)
{
    TreeItem *item = preset->itemForAddress(address);
    item->parentItem()->removeChild(item);
}

void copyItems(const DPreset *source,
               const TIAddr &sourceAddress,
               DPreset *target,
               const TIAddr &targetAddress,
               const QString &tag)
{
    const TreeItem *from = source->itemForAddress(sourceAddress);
    target->itemForAddress(targetAddress)
        ->replaceItemsOfTagWithCopiesOf(tag, from->childrenByXmlTag(tag));
}

void copyItemsB(const DPreset *source, DPreset *target, const TIBAddr &patterns)
{
    // Patterns may name one item twice; it is deleted and copied once.
    QList<TreeItem *> old = target->itemsForAddress(patterns);
    std::sort(old.begin(), old.end());
    old.erase(std::unique(old.begin(), old.end()), old.end());
    for (TreeItem *item : std::as_const(old))
        delete item; // leaves its parent without a structure notification
    QList<TIAddr> addresses;
    for (const TIAddr &address : source->compileAddrs(patterns)) {
        if (!addresses.contains(address))
            addresses.append(address);
    }
    for (const TIAddr &address : std::as_const(addresses)) {
        TreeItem *parent = target->itemForAddress(address.parent());
        parent->addChild(source->itemForAddress(address)->clone());
    }
}

int tryCopyItems(const DPreset *source,
                 DPreset *target,
                 const TIBAddr &patterns,
                 const QString &tag)
{
    const QList<TreeItem *> targets = target->itemsForAddress(patterns);
    const QList<TreeItem *> sources = source->itemsForAddress(patterns);
    const qsizetype n = std::min(targets.size(), sources.size());
    for (qsizetype k = 0; k < n; ++k) {
        targets.at(k)->removeAllChildrenWithTag(tag);
        const QList<TreeItem *> children = sources.at(k)->childrenByXmlTag(tag);
        for (const TreeItem *child : children)
            targets.at(k)->addChild(child->clone());
    }
    if (sources.size() == targets.size())
        return 0;
    return sources.size() < targets.size() ? 1 : 2;
}

void copyValuesB(const DPreset *source, DPreset *target, const TIBAddr &patterns)
{
    copyValuesByRelativeAddrs(source, TIAddr(), target, TIAddr(), source->compileAddrs(patterns));
}

} // namespace TreeItemAddressHelper

QList<bool> boolValuesForAddress(const DPreset *preset, const TIBAddr &patterns)
{
    return TreeItemAddressHelper::readList<bool>(preset, patterns);
}

QList<float> floatValuesForAddress(const DPreset *preset, const TIBAddr &patterns)
{
    return TreeItemAddressHelper::readList<float>(preset, patterns);
}

void copyValuesByRelativeAddrs(const DPreset *source,
                               const TIAddr &sourceBase,
                               DPreset *target,
                               const TIAddr &targetBase,
                               const TIBAddr &relativeAddresses)
{
    for (const TIAddr &relative : relativeAddresses) {
        const QVariant value = source->readValue(sourceBase.descendant(relative));
        target->writeValue(targetBase.descendant(relative), value, false);
    }
}

} // namespace Lzk
