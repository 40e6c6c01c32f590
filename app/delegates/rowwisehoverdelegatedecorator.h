#pragma once

#include <QAbstractItemDelegate>
#include <QPointer>

namespace Lzk {

class RowWiseHoverTableView;

// Wraps any delegate so the whole hovered row shows the hover state, and selected rows in an
// alert state show their text bold in the alert colour.
class RowWiseHoverDelegateDecorator : public QAbstractItemDelegate
{
    Q_OBJECT
public:
    // The wrapped delegate becomes the parent.
    RowWiseHoverDelegateDecorator(QAbstractItemDelegate *delegate, RowWiseHoverTableView *view);

    void paint(QPainter *painter,
               const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent,
                          const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor,
                      QAbstractItemModel *model,
                      const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor,
                              const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;
    bool editorEvent(QEvent *event,
                     QAbstractItemModel *model,
                     const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event,
                   QAbstractItemView *view,
                   const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;
    QList<int> paintingRoles() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAbstractItemDelegate *m_delegate; // parent
    QPointer<RowWiseHoverTableView> m_view;
};

} // namespace Lzk
