#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

class QAbstractItemView;

namespace Lzk {

// The general delegate: the cell's kind (EditorTypeRole) chooses a combo box, a number
// box, a button, a toggle or a menu; rows can be framed.
class FancyTableDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit FancyTableDelegate(QAbstractItemView *view);

    void paint(QPainter *painter,
               const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent,
                          const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor,
                      QAbstractItemModel *model,
                      const QModelIndex &index) const override;

    // Decimals and step of a "scalar" editor for a resolution; nothing for a resolution that
    // is not a positive number.
    static std::optional<std::pair<int, double>> scalarFormat(double resolution);

protected:
    bool editorEvent(QEvent *event,
                     QAbstractItemModel *model,
                     const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    void forceCommit();

    QPointer<QAbstractItemView> m_view;
};

} // namespace Lzk
