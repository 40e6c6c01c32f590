#pragma once

#include "tiaddr.h"

#include <QList>
#include <QMetaType>
#include <QObject>

namespace Lzk {

class TreeItem;

// One crosspoint of the routing matrix.
struct RoutingItem
{
    bool onOffState = false;
    bool excludeFromDelay = false;
    double gainDb = 0.0;
    double delayS = 0.0;

    // Exact comparison; a NaN always counts as a change.
    bool setGain(double gainDb);
    bool setDelay(double delayS);
    bool setOnOffState(bool on);
    bool setExcludeFromDelay(bool exclude);

    // Gains and delays compare fuzzily (qFuzzyCompare: 0.0 equals only 0.0).
    friend bool operator==(const RoutingItem &a, const RoutingItem &b);
};

// Input-by-output crosspoints of a preset, outside the item tree; reached through addresses
// /matrix[0]/input[i]/output[o]/matrix[0]. The single-field accessors do not check indices.
class RoutingMatrix final : public QObject
{
    Q_OBJECT
public:
    explicit RoutingMatrix(QObject *parent = nullptr);

    RoutingMatrix *clone(QObject *parent) const;
    void copyStateFrom(const RoutingMatrix &other);

    int inputCount() const { return static_cast<int>(m_table.size()); }
    // 0 without inputs, whatever was asked for.
    int outputCount() const
    {
        return m_table.isEmpty() ? 0 : static_cast<int>(m_table.first().size());
    }

    double gain(int i, int o) const { return routingItem(i, o).gainDb; }
    double delay(int i, int o) const { return routingItem(i, o).delayS; }
    bool onOffState(int i, int o) const { return routingItem(i, o).onOffState; }
    bool excludeFromDelay(int i, int o) const { return routingItem(i, o).excludeFromDelay; }
    const RoutingItem &routingItem(int i, int o) const { return m_table.at(i).at(o); }

    bool setGain(int i, int o, double gainDb);
    bool setDelay(int i, int o, double delayS);
    bool setOnOffState(int i, int o, bool on);
    bool setExcludeFromDelay(int i, int o, bool exclude);
    // Checks the indices; emits entryChanged once even when nothing changed.
    bool setData(int i, int o, double gainDb, double delayS, bool on, bool excludeFromDelay);

    void setDimensions(int inputs, int outputs);
    void adaptDimensionsToDeviceItem(const TreeItem &deviceItem);

    static TIAddr addressForItem(int i, int o);
    bool hasAddress(const TIAddr &address) const;
    // The address must satisfy hasAddress.
    QVariant readValue(const TIAddr &address) const;

signals:
    void entryChanged(int inpPos, int outPos);

private:
    RoutingItem &item(int i, int o) { return m_table[i][o]; }
    bool announceIf(int i, int o, bool changed);

    QList<QList<RoutingItem>> m_table; // rows are inputs
};

} // namespace Lzk

Q_DECLARE_METATYPE(Lzk::RoutingItem)
