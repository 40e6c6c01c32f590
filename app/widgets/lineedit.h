#pragma once

#include <QLineEdit>

namespace Lzk {

// Reports Escape and leaving with a text the validator does not accept as a cancelled edit.
class LineEdit : public QLineEdit
{
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

signals:
    void editingCancelled();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
};

} // namespace Lzk
