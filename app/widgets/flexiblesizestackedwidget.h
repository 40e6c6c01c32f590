#pragma once

#include <QStackedWidget>

namespace Lzk {

// Takes the size of the page shown, not of its largest page.
class FlexibleSizeStackedWidget : public QStackedWidget
{
    Q_OBJECT
public:
    using QStackedWidget::QStackedWidget;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};

} // namespace Lzk
