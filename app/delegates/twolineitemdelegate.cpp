#include "twolineitemdelegate.h"

#include <app/core/scaler.h>
#include <app/style/globalstyleparams.h>

#include <QApplication>
#include <QPainter>

namespace Lzk {

namespace {

constexpr int LeftIndent = 16;
constexpr int Margin = 5;
constexpr int LineGap = 2;

} // namespace

TwoLineItemDelegate::TwoLineItemDelegate(int firstLineRole, int secondLineRole, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_firstLineRole(firstLineRole)
    , m_secondLineRole(secondLineRole)
{}

std::pair<QRect, QRect> TwoLineItemDelegate::lineRects(const QStyleOptionViewItem &option)
{
    const Scaler scaler(option.widget);
    const int h = QFontMetrics(option.font).height();
    const QRect r = option.rect;
    const int left = r.left() + scaler.px(LeftIndent);
    const int right = r.right() - scaler.px(Margin);
    const QRect firstLine(left, r.top() + scaler.px(Margin), right - left + 1, h);
    const QRect secondLine(left, firstLine.bottom() + 1 + scaler.px(LineGap), firstLine.width(), h);
    return {firstLine, secondLine};
}

void TwoLineItemDelegate::paint(QPainter *painter,
                                const QStyleOptionViewItem &option,
                                const QModelIndex &index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    opt.text.clear();
    const QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

    const auto [first, second] = lineRects(option);
    painter->save();
    painter->setFont(option.font);
    painter->setPen(option.palette.color(QPalette::Text));
    painter->drawText(
        first, Qt::AlignLeft | Qt::AlignVCenter, index.data(m_firstLineRole).toString());
    const QString secondText = index.data(m_secondLineRole).toString();
    if (!secondText.isEmpty()) {
        const GlobalStyleParams *params = GlobalStyleParams::instance();
        painter->setPen(params ? params->weakFontColor() : QColor(Qt::gray));
        painter->drawText(second, Qt::AlignLeft | Qt::AlignVCenter, secondText);
    }
    painter->restore();
}

QSize TwoLineItemDelegate::sizeHint(const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    const Scaler scaler(option.widget);
    const int h = QFontMetrics(option.font).height();
    return {QStyledItemDelegate::sizeHint(option, index).width(),
            2 * h + scaler.px(2 * Margin) + scaler.px(LineGap)};
}

} // namespace Lzk
