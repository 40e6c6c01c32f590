#include "wintaskbarbutton.h"

#include <QEvent>
#include <QWindow>

#include <algorithm>

namespace Lzk {

namespace WinTaskbarEvent {
const int TaskbarButtonCreated = QEvent::registerEventType();
} // namespace WinTaskbarEvent

namespace {
// Progress states travel through queued connections by name as well.
[[maybe_unused]] const int s_progressStateTypeId = qRegisterMetaType<Lzk::WinProgressState>();
} // namespace

WinTaskbarButton::WinTaskbarButton(QObject *parent)
    : QObject(parent)
{}

void WinTaskbarButton::setWindow(QWindow *) {}

void WinTaskbarButton::updateProgress() {}

void WinTaskbarButton::setProgressValue(int value)
{
    if (value == m_value)
        return;
    m_value = std::clamp(value, m_minimum, m_maximum);
}

void WinTaskbarButton::setProgressRange(int minimum, int maximum)
{
    if (minimum == m_minimum && maximum == m_maximum)
        return;
    m_minimum = minimum;
    m_maximum = std::max(maximum, minimum);
    if (m_value < m_minimum || m_value > m_maximum)
        m_value = m_minimum;
}

void WinTaskbarButton::setProgressState(WinProgressState state)
{
    m_state = state;
}

bool WinTaskbarButton::eventFilter(QObject *, QEvent *)
{
    return false;
}

void WinTaskbarEventFilter::install() {}

bool WinTaskbarEventFilter::nativeEventFilter(const QByteArray &, void *, qintptr *)
{
    return false;
}

} // namespace Lzk
