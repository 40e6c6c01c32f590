#include "lineedit.h"

#include <QKeyEvent>

namespace Lzk {

void LineEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        emit editingCancelled();
        clearFocus();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void LineEdit::focusOutEvent(QFocusEvent *event)
{
    if (!hasAcceptableInput())
        emit editingCancelled();
    QLineEdit::focusOutEvent(event);
}

} // namespace Lzk
