#include "widgethelpers.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <QValidator>
#include <QVariant>
#include <QWidget>
#include <QWindow>

namespace Lzk {

void forceStyleUpdate(QWidget *widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

void forceStyleUpdateRecursively(QWidget *widget)
{
    forceStyleUpdate(widget);
    const QObjectList children = widget->children();
    for (QObject *child : children) {
        if (auto *childWidget = qobject_cast<QWidget *>(child))
            forceStyleUpdateRecursively(childWidget);
    }
}

namespace {

void restyle(QWidget *widget, bool recursive)
{
    if (recursive)
        forceStyleUpdateRecursively(widget);
    else
        forceStyleUpdate(widget);
}

} // namespace

void setStyleProperty(QWidget *widget, const char *name, bool value, bool recursive)
{
    if (widget->property(name).toBool() == value)
        return;
    widget->setProperty(name, value);
    restyle(widget, recursive);
}

void setStyleProperty(QWidget *widget, const char *name, const QString &value, bool recursive)
{
    if (widget->property(name).toString() == value)
        return;
    widget->setProperty(name, value);
    restyle(widget, recursive);
}

void registerLineEditForStyleUpdate(QLineEdit *lineEdit)
{
    QObject::connect(lineEdit, &QLineEdit::textChanged, lineEdit, [lineEdit] {
        forceStyleUpdate(lineEdit);
    });
    if (const QValidator *validator = lineEdit->validator()) {
        QObject::connect(validator, &QValidator::changed, lineEdit, [lineEdit] {
            forceStyleUpdate(lineEdit);
        });
    }
}

void showAndRaise(QWidget *widget)
{
    if (widget->isHidden() || widget->isMinimized())
        widget->showNormal();
    widget->activateWindow();
    widget->raise();
}

void showAndRaise(QWindow *window)
{
    const QWindow::Visibility visibility = window->visibility();
    if (visibility == QWindow::Hidden || visibility == QWindow::Minimized)
        window->showNormal();
    window->raise();
}

bool triggersButton(const QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease)
        return true;
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent *>(event)->key();
    return key == Qt::Key_Space || key == Qt::Key_Enter;
}

} // namespace Lzk
