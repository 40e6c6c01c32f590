#pragma once

#include <QTableView>

namespace Lzk {

// A table view that tracks the row under the mouse; with RowWiseHoverDelegateDecorator the
// whole row shows the hover state.
class RowWiseHoverTableView : public QTableView
{
    Q_OBJECT
public:
    explicit RowWiseHoverTableView(QWidget *parent = nullptr);

    int hoveredRow() const { return m_hoveredRow; }

signals:
    void hoveredRowChanged(int hoveredRow);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    int m_hoveredRow = -1;
};

} // namespace Lzk
