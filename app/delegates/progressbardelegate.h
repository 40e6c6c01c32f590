#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

class QProgressBar;

namespace Lzk {

// Draws ProgressRole as a progress bar in the cell's look of a real (hidden) progress bar.
class ProgressBarDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit ProgressBarDelegate(QWidget *parent);

    void paint(QPainter *painter,
               const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

private:
    QPointer<QProgressBar> m_progressBar; // hidden child of the parent
};

} // namespace Lzk
