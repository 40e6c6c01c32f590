#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

#include <optional>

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

    // Progress in 1/1000 from ProgressRole; nothing when the cell shows no bar.
    static std::optional<int> progressPermille(const QVariant &progress);

private:
    QPointer<QProgressBar> m_progressBar; // hidden child of the parent
};

} // namespace Lzk
