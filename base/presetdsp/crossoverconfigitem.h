#pragma once

#include <base/dsp/crossover/crossoverconfig.h>

#include <armadillo>

namespace Lzk {

class TreeItem;

// The impulse-response window settings of a crossover-fir item.
struct IRWindowInfo
{
    bool windowing = false;
    // Empty unless the item defines a manual window.
    arma::fvec window;
};

// The defaults of CrossoverConfig, overwritten by each setting the item has; "target-delay"
// is held in ms.
CrossoverConfig buildCrossoverConfigFromItem(const TreeItem *crossoverFirItem);
// "ir-windowing" Off: no window; Automatic: windowing without a window of its own; Manual:
// the tapered window of "taps" points from the two "window-type" and "window-parameter"
// children.
IRWindowInfo extractIRWindowInfoFromItem(const TreeItem *crossoverFirItem);

} // namespace Lzk
