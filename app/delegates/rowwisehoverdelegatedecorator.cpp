#include "rowwisehoverdelegatedecorator.h"

#include "itemdataroles.h"
#include "rowwisehovertableview.h"

#include <app/style/globalstyleparams.h>

#include <QApplication>
#include <QPainter>

namespace Lzk {

namespace {

// The wrapped delegate's event filter (commit on Tab and Return, close on Escape) is
// protected; a member pointer taken through a subclass reaches it legally.
struct FilterAccess : QObject
{
    using QObject::eventFilter;
};

} // namespace

RowWiseHoverDelegateDecorator::RowWiseHoverDelegateDecorator(QAbstractItemDelegate *delegate,
                                                             RowWiseHoverTableView *view)
    : QAbstractItemDelegate(delegate)
    , m_delegate(delegate)
    , m_view(view)
{
    connect(delegate, &QAbstractItemDelegate::commitData, this, &QAbstractItemDelegate::commitData);
    connect(
        delegate, &QAbstractItemDelegate::closeEditor, this, &QAbstractItemDelegate::closeEditor);
    connect(delegate,
            &QAbstractItemDelegate::sizeHintChanged,
            this,
            &QAbstractItemDelegate::sizeHintChanged);
}

void RowWiseHoverDelegateDecorator::paint(QPainter *painter,
                                          const QStyleOptionViewItem &option,
                                          const QModelIndex &index) const
{
    QStyleOptionViewItem opt(option);
    if (index.model() && (index.flags() & Qt::ItemIsSelectable)) {
        if (m_view && index.row() == m_view->hoveredRow())
            opt.state |= QStyle::State_MouseOver;
    } else {
        opt.state &= ~QStyle::State_MouseOver;
    }
    opt.state &= ~QStyle::State_HasFocus;

    if (!(opt.state & QStyle::State_Selected) || !index.data(AlertRole).toBool()) {
        m_delegate->paint(painter, opt, index);
        return;
    }
    opt.state &= ~QStyle::State_MouseOver;
    const QStyle *style = m_view ? m_view->style() : QApplication::style();
    painter->save();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    const QString text = index.data(Qt::DisplayRole).toString();
    QStyleOptionViewItem textOption(opt);
    textOption.text = text;
    const QRect textRect
        = style->subElementRect(QStyle::SE_ItemViewItemText, &textOption, opt.widget);
    QFont bold = opt.font;
    bold.setWeight(QFont::Bold);
    painter->setFont(bold);
    const GlobalStyleParams *params = GlobalStyleParams::instance();
    painter->setPen(params ? params->alertFontColor() : QColor(Qt::red));
    const QString elided = QFontMetrics(bold).elidedText(text, opt.textElideMode, textRect.width());
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, elided);
    painter->restore();
}

QSize RowWiseHoverDelegateDecorator::sizeHint(const QStyleOptionViewItem &option,
                                              const QModelIndex &index) const
{
    return m_delegate->sizeHint(option, index);
}

QWidget *RowWiseHoverDelegateDecorator::createEditor(QWidget *parent,
                                                     const QStyleOptionViewItem &option,
                                                     const QModelIndex &index) const
{
    return m_delegate->createEditor(parent, option, index);
}

void RowWiseHoverDelegateDecorator::destroyEditor(QWidget *editor, const QModelIndex &index) const
{
    m_delegate->destroyEditor(editor, index);
}

void RowWiseHoverDelegateDecorator::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    m_delegate->setEditorData(editor, index);
}

void RowWiseHoverDelegateDecorator::setModelData(QWidget *editor,
                                                 QAbstractItemModel *model,
                                                 const QModelIndex &index) const
{
    m_delegate->setModelData(editor, model, index);
}

void RowWiseHoverDelegateDecorator::updateEditorGeometry(QWidget *editor,
                                                         const QStyleOptionViewItem &option,
                                                         const QModelIndex &index) const
{
    m_delegate->updateEditorGeometry(editor, option, index);
}

bool RowWiseHoverDelegateDecorator::editorEvent(QEvent *event,
                                                QAbstractItemModel *model,
                                                const QStyleOptionViewItem &option,
                                                const QModelIndex &index)
{
    return m_delegate->editorEvent(event, model, option, index);
}

bool RowWiseHoverDelegateDecorator::helpEvent(QHelpEvent *event,
                                              QAbstractItemView *view,
                                              const QStyleOptionViewItem &option,
                                              const QModelIndex &index)
{
    return m_delegate->helpEvent(event, view, option, index);
}

QList<int> RowWiseHoverDelegateDecorator::paintingRoles() const
{
    return m_delegate->paintingRoles();
}

bool RowWiseHoverDelegateDecorator::eventFilter(QObject *watched, QEvent *event)
{
    QObject *delegate = m_delegate;
    return (delegate->*(&FilterAccess::eventFilter))(watched, event);
}

} // namespace Lzk
