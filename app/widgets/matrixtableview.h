#pragma once

#include <QTableView>

namespace Lzk {

// A table view that tells when it gains or loses the keyboard focus, so an editor beside it
// can follow which matrix is active.
class MatrixTableView : public QTableView
{
    Q_OBJECT
public:
    using QTableView::QTableView;

signals:
    void focused();
    void unfocused();

protected:
    // Neither calls the base handler: the matrix keeps its current cell and look on focus moves.
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
};

} // namespace Lzk
