#include "routingmatrix.h"

#include "treeitem.h"

#include <QVariant>

namespace Lzk {

namespace {

[[maybe_unused]] const int s_routingItemTypeId = qRegisterMetaType<RoutingItem>("Lzk::RoutingItem");

bool fuzzyEqual(double a, double b)
{
    return std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b));
}

bool setIfDifferent(double &field, double value)
{
    // != is true for a NaN on either side, so a NaN is always stored.
    if (!(field != value))
        return false;
    field = value;
    return true;
}

bool setIfDifferent(bool &field, bool value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

} // namespace

bool RoutingItem::setGain(double gain)
{
    return setIfDifferent(gainDb, gain);
}

bool RoutingItem::setDelay(double delay)
{
    return setIfDifferent(delayS, delay);
}

bool RoutingItem::setOnOffState(bool on)
{
    return setIfDifferent(onOffState, on);
}

bool RoutingItem::setExcludeFromDelay(bool exclude)
{
    return setIfDifferent(excludeFromDelay, exclude);
}

bool operator==(const RoutingItem &a, const RoutingItem &b)
{
    return a.onOffState == b.onOffState && fuzzyEqual(a.gainDb, b.gainDb)
           && fuzzyEqual(a.delayS, b.delayS) && a.excludeFromDelay == b.excludeFromDelay;
}

RoutingMatrix::RoutingMatrix(QObject *parent)
    : QObject(parent)
{}

RoutingMatrix *RoutingMatrix::clone(QObject *parent) const
{
    auto *copy = new RoutingMatrix(parent);
    copy->m_table = m_table;
    return copy;
}

void RoutingMatrix::copyStateFrom(const RoutingMatrix &other)
{
    m_table = other.m_table;
}

bool RoutingMatrix::announceIf(int i, int o, bool changed)
{
    if (changed)
        emit entryChanged(i, o);
    return changed;
}

bool RoutingMatrix::setGain(int i, int o, double gainDb)
{
    return announceIf(i, o, item(i, o).setGain(gainDb));
}

bool RoutingMatrix::setDelay(int i, int o, double delayS)
{
    return announceIf(i, o, item(i, o).setDelay(delayS));
}

bool RoutingMatrix::setOnOffState(int i, int o, bool on)
{
    return announceIf(i, o, item(i, o).setOnOffState(on));
}

bool RoutingMatrix::setExcludeFromDelay(int i, int o, bool exclude)
{
    return announceIf(i, o, item(i, o).setExcludeFromDelay(exclude));
}

bool RoutingMatrix::setData(
    int i, int o, double gainDb, double delayS, bool on, bool excludeFromDelay)
{
    if (i < 0 || o < 0 || i >= inputCount() || o >= outputCount())
        return false;
    RoutingItem &entry = item(i, o);
    entry.setGain(gainDb);
    entry.setDelay(delayS);
    entry.setOnOffState(on);
    entry.setExcludeFromDelay(excludeFromDelay);
    emit entryChanged(i, o);
    return true;
}

void RoutingMatrix::setDimensions(int inputs, int outputs)
{
    m_table.resize(inputs);
    for (QList<RoutingItem> &row : m_table)
        row.resize(outputs);
}

void RoutingMatrix::adaptDimensionsToDeviceItem(const TreeItem &deviceItem)
{
    setDimensions(deviceItem.childCountByXmlTag(u"input"),
                  deviceItem.childCountByXmlTag(u"output"));
}

TIAddr RoutingMatrix::addressForItem(int i, int o)
{
    return TIAddr{"matrix", 0, "input", i, "output", o, "matrix", 0};
}

bool RoutingMatrix::hasAddress(const TIAddr &address) const
{
    const int i = address.positionOf(u"input");
    const int o = address.positionOf(u"output");
    return i >= 0 && i < inputCount() && o >= 0 && inputCount() > 0 && o < outputCount()
           && address.size() == 4 && address.firstTag() == u"matrix"
           && address.lastTag() == u"matrix";
}

QVariant RoutingMatrix::readValue(const TIAddr &address) const
{
    const int i = address.positionOf(u"input");
    const int o = address.positionOf(u"output");
    // Outside the table there is nothing to read; never index past it.
    if (i < 0 || o < 0 || i >= inputCount() || o >= outputCount())
        return {};
    return QVariant::fromValue(routingItem(i, o));
}

} // namespace Lzk
