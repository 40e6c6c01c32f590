#include "actionpushbutton.h"

#include <QAction>

namespace Lzk {

ActionPushButton::ActionPushButton(QAction *action, const QIcon &icon, QWidget *parent)
    : QPushButton(parent)
{
    setIcon(icon);
    setAction(action);
}

ActionPushButton::ActionPushButton(const QIcon &icon, QWidget *parent)
    : QPushButton(parent)
{
    setIcon(icon);
}

void ActionPushButton::setAction(QAction *action)
{
    if (m_action) {
        disconnect(m_action, nullptr, this, nullptr);
        disconnect(this, nullptr, m_action, nullptr);
    }
    m_action = action;
    if (!m_action)
        return;
    updateStateFromAction();
    connect(this, &QPushButton::clicked, m_action, &QAction::trigger);
    connect(m_action, &QAction::changed, this, &ActionPushButton::updateStateFromAction);
}

void ActionPushButton::updateStateFromAction()
{
    if (!m_action)
        return;
    setText(m_action->text());
    setStatusTip(m_action->statusTip());
    setToolTip(m_action->toolTip());
    setEnabled(m_action->isEnabled());
    setCheckable(m_action->isCheckable());
    setChecked(m_action->isChecked());
}

} // namespace Lzk
