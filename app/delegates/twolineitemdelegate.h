#pragma once

#include <QStyledItemDelegate>

namespace Lzk {

// Two texts from two roles as two lines; the second in the weak font colour.
class TwoLineItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    TwoLineItemDelegate(int firstLineRole, int secondLineRole, QObject *parent = nullptr);

    void paint(QPainter *painter,
               const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The rectangles of the two lines in a cell (design pixels scaled for the widget).
    static std::pair<QRect, QRect> lineRects(const QStyleOptionViewItem &option);

private:
    int m_firstLineRole;
    int m_secondLineRole;
};

} // namespace Lzk
