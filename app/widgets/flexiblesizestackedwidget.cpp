#include "flexiblesizestackedwidget.h"

namespace Lzk {

QSize FlexibleSizeStackedWidget::sizeHint() const
{
    const QWidget *page = currentWidget();
    return page ? page->sizeHint() : QStackedWidget::sizeHint();
}

QSize FlexibleSizeStackedWidget::minimumSizeHint() const
{
    const QWidget *page = currentWidget();
    return page ? page->minimumSizeHint() : QStackedWidget::minimumSizeHint();
}

} // namespace Lzk
