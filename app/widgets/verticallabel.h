#pragma once

#include <QLabel>

namespace Lzk {

// A label whose text runs from bottom to top.
class VerticalLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace Lzk
