#pragma once

#include <QPointer>
#include <QPushButton>

class QAction;

namespace Lzk {

// A push button that mirrors an action's text, tips and states and triggers it; its icon
// stays its own.
class ActionPushButton : public QPushButton
{
    Q_OBJECT
public:
    ActionPushButton(QAction *action, const QIcon &icon, QWidget *parent = nullptr);
    explicit ActionPushButton(const QIcon &icon, QWidget *parent = nullptr);

    void setAction(QAction *action);
    QAction *action() const { return m_action; }
    void updateStateFromAction();

private:
    QPointer<QAction> m_action;
};

} // namespace Lzk
