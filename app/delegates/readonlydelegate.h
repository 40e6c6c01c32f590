#pragma once

#include <QStyledItemDelegate>

namespace Lzk {

// Paints cells in the read-only state, which the style sheet gives its own look.
class ReadOnlyDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter,
               const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};

} // namespace Lzk
