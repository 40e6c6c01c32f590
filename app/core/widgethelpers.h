#pragma once

class QEvent;
class QLineEdit;
class QString;
class QWidget;
class QWindow;

namespace Lzk {

// Style sheet rules on dynamic properties only apply after an unpolish and polish.
void forceStyleUpdate(QWidget *widget);
void forceStyleUpdateRecursively(QWidget *widget);
// Sets the property and restyles, unless it already holds the value.
void setStyleProperty(QWidget *widget, const char *name, bool value, bool recursive = false);
void setStyleProperty(QWidget *widget,
                      const char *name,
                      const QString &value,
                      bool recursive = false);
// Restyles on every edit and validator change; set the validator first.
void registerLineEditForStyleUpdate(QLineEdit *lineEdit);

void showAndRaise(QWidget *widget);
void showAndRaise(QWindow *window);

// A mouse release, or Space or the keypad's Enter (not Return).
bool triggersButton(const QEvent *event);

} // namespace Lzk
