#include "placeholdercombobox.h"

#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace Lzk {

void PlaceholderComboBox::setPlaceholderText(const QString &text)
{
    m_placeholderText = text;
    update();
}

void PlaceholderComboBox::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    if (currentIndex() < 0) {
        QFont italic = font();
        italic.setItalic(true);
        painter.setFont(italic);
        option.currentText = m_placeholderText;
    }
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

} // namespace Lzk
