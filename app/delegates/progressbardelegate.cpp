#include "progressbardelegate.h"

#include "itemdataroles.h"

#include <QApplication>
#include <QPainter>
#include <QProgressBar>
#include <QStyleOptionProgressBar>

#include <cmath>

namespace Lzk {

ProgressBarDelegate::ProgressBarDelegate(QWidget *parent)
    : QStyledItemDelegate(parent)
    , m_progressBar(new QProgressBar(parent))
{
    m_progressBar->hide();
}

std::optional<int> ProgressBarDelegate::progressPermille(const QVariant &progress)
{
    const int permille = int(std::round(progress.toDouble() * 1000.0));
    return permille < 0 ? std::nullopt : std::optional<int>(permille);
}

void ProgressBarDelegate::paint(QPainter *painter,
                                const QStyleOptionViewItem &option,
                                const QModelIndex &index) const
{
    const std::optional<int> progress = progressPermille(index.data(ProgressRole));
    if (!progress || !m_progressBar) {
        QStyleOptionViewItem opt(option);
        opt.displayAlignment = Qt::AlignCenter;
        if (!index.model() || !(index.flags() & Qt::ItemIsEditable))
            opt.state |= QStyle::State_ReadOnly;
        QStyledItemDelegate::paint(painter, opt, index);
        return;
    }
    QStyleOptionProgressBar bar;
    bar.initFrom(m_progressBar);
    bar.state |= QStyle::State_Horizontal;
    bar.rect = option.rect;
    bar.minimum = 0;
    bar.maximum = 1000;
    bar.progress = *progress;
    bar.text = index.data(Qt::DisplayRole).toString();
    bar.textVisible = true;
    bar.textAlignment = Qt::AlignCenter;
    const QStyle *style = m_progressBar->style();
    style->drawControl(QStyle::CE_ProgressBarContents, &bar, painter, m_progressBar);
    style->drawControl(QStyle::CE_ProgressBarLabel, &bar, painter, m_progressBar);
}

} // namespace Lzk
