#pragma once

#include <QHeaderView>

namespace Lzk {

// A horizontal header whose clicks sort, resize and move only the listed columns; presses on
// other columns are dropped.
class PartiallySortableHeaderView : public QHeaderView
{
    Q_OBJECT
public:
    PartiallySortableHeaderView(const QList<int> &sortableColumns, QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    bool isSortable(const QMouseEvent *event) const;

    QList<int> m_sortableColumns;
};

} // namespace Lzk
