#include "readonlydelegate.h"

namespace Lzk {

void ReadOnlyDelegate::paint(QPainter *painter,
                             const QStyleOptionViewItem &option,
                             const QModelIndex &index) const
{
    QStyleOptionViewItem opt(option);
    opt.state |= QStyle::State_ReadOnly;
    QStyledItemDelegate::paint(painter, opt, index);
}

} // namespace Lzk
