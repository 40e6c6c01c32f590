#include "fixedrelativecolumnsizetableview.h"

#include "fixedrelativecolumnsizetablemanager.h"

namespace Lzk {

FixedRelativeColumnSizeTableView::FixedRelativeColumnSizeTableView(QWidget *parent)
    : QTableView(parent)
    , m_manager(new FixedRelativeColumnSizeTableManager(this))
{}

void FixedRelativeColumnSizeTableView::setRelColumnWidths(const QList<double> &fractions)
{
    m_manager->setRelColumnWidths(fractions);
}

} // namespace Lzk
