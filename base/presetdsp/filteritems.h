#pragma once

#include <base/device/deviceenums.h>
#include <base/dsp/filters/biquadfilter.h>

#include <utility>
#include <vector>

namespace Lzk {

class TreeItem;

// Range-checked readers of enumeration children of filter items. Each reads the child with
// the tag and index as int and throws TreeItemDataOutOfRange naming the tag outside the
// enumeration (negative values included), ChildNotFoundError when the child is missing.

// "filtertype": 0 Low Pass, 1 High Pass.
Filtertype readFilterType(const TreeItem &item, int index);
// "ir-windowing": 0 Off, 1 Automatic, 2 Manual.
IrWindowing readIrWindowing(const TreeItem &item, int index);
// "window-type": 0 Tukey, 1 Planck.
WindowType readWindowType(const TreeItem &item, int index);

// An EQ band and whether it is active.
using BiquadParamExt = std::pair<BiquadParam, bool>;

// Throws TreeItemDataOutOfRange for an EQ type outside 0 to 10.
BiquadParamExt toBiquadParamExt(const TreeItem *eq);
std::vector<BiquadParamExt> toBiquadParamExts(const TreeItem *channel);
void writeBiquadParamExtToItem(const BiquadParamExt &param, TreeItem *eq);

} // namespace Lzk
