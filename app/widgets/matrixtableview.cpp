#include "matrixtableview.h"

namespace Lzk {

void MatrixTableView::focusInEvent(QFocusEvent *)
{
    emit focused();
}

void MatrixTableView::focusOutEvent(QFocusEvent *)
{
    emit unfocused();
}

} // namespace Lzk
