#pragma once

#include <QList>
#include <QTableView>

namespace Lzk {

class FixedRelativeColumnSizeTableManager;

// A table view whose columns keep fixed fractions of its width.
class FixedRelativeColumnSizeTableView : public QTableView
{
    Q_OBJECT
public:
    explicit FixedRelativeColumnSizeTableView(QWidget *parent = nullptr);

    void setRelColumnWidths(const QList<double> &fractions);
    FixedRelativeColumnSizeTableManager *manager() const { return m_manager; }

private:
    FixedRelativeColumnSizeTableManager *m_manager = nullptr; // child of this
};

} // namespace Lzk
