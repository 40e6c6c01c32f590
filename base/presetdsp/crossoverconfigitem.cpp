#include "crossoverconfigitem.h"

#include "filteritems.h"

#include <base/dsp/filters/windowfunctions.h>
#include <base/presettree/treeitemerror.h>
#include <base/presettree/treeitem.h>

#include <utility>

namespace Lzk {

CrossoverConfig buildCrossoverConfigFromItem(const TreeItem *crossoverFirItem)
{
    CrossoverConfig config;
    const TreeItem &item = *crossoverFirItem;
    if (const TreeItem *child = item.childOrNull(u"smoothing-oct-fraction", 0))
        config.smoothingOctFraction = child->value().toDouble();
    if (const TreeItem *child = item.childOrNull(u"target-delay", 0))
        config.targetDelay = child->value().toDouble() / 1000.0;
    if (const TreeItem *child = item.childOrNull(u"taps", 0))
        config.taps = child->value().toInt();
    if (item.hasChild(u"equalize-measurement"))
        config.equalizeMeasurement
            = static_cast<EqualizeMeasurement>(item.childEqualizeMeasurement(0));
    if (const TreeItem *child = item.childOrNull(u"target-spl", 0))
        config.targetSpl = child->value().toDouble();
    if (const TreeItem *child = item.childOrNull(u"low-pass-only", 0))
        config.lowPassOnly = child->value().toBool();
    if (item.hasChild(u"ir-windowing")) {
        IRWindowInfo info = extractIRWindowInfoFromItem(crossoverFirItem);
        config.irWindowing = info.windowing;
        config.irWindow = std::move(info.window);
    }
    if (const TreeItem *child = item.childOrNull(u"use-optimizer", 0))
        config.useOptimizer = child->value().toBool();
    return config;
}

IRWindowInfo extractIRWindowInfoFromItem(const TreeItem *crossoverFirItem)
{
    const TreeItem &item = *crossoverFirItem;
    switch (readIrWindowing(item, 0)) {
    case IrWindowing::Off:
        return {false, {}};
    case IrWindowing::Automatic:
        return {true, {}};
    case IrWindowing::Manual:
        break;
    }
    // Refused before the window is allocated: as unsigned, a negative count is huge.
    const int taps = item.childData(u"taps", 0).toInt();
    if (taps < 0)
        throw TreeItemDataOutOfRange(taps, QStringLiteral("taps"));
    const float leftRatio = item.childData(u"window-parameter", 0).toFloat();
    const float rightRatio = item.childData(u"window-parameter", 1).toFloat();
    const WindowType leftType = readWindowType(item, 0);
    const WindowType rightType = readWindowType(item, 1);
    return {true, taperedWindow(arma::uword(taps), leftType, leftRatio, rightType, rightRatio)};
}

} // namespace Lzk
