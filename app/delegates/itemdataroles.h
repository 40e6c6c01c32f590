#pragma once

namespace Lzk {

// Roles through which table models describe a cell to the generic delegates. The numbers are
// fixed: models in every module answer them.
enum ItemDataRole : int {
    // "valuelist", "listmodel", "scalar", "button", "toggle", "menu"; empty for a plain cell.
    EditorTypeRole = 512,
    // Texts ("valuelist"), a QAbstractItemModel pointer ("listmodel") or actions ("menu").
    EditorChoicesRole = 513,
    // "valuelist": the value of each offered text.
    EditorChoiceDataRole = 514,
    // "button": the QAction a click triggers.
    ButtonActionRole = 515,
    // 0 … 1; negative: no progress bar.
    ProgressRole = 516,
    MinimumRole = 518,
    MaximumRole = 519,
    // Smallest step of a "scalar" value.
    ResolutionRole = 520,
    SuffixRole = 521,
    AlertRole = 522,
    RowFrameRole = 523,
};

} // namespace Lzk
