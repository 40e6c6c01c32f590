#pragma once

#include <QAbstractNativeEventFilter>
#include <QMetaType>
#include <QObject>
#include <QPointer>

class QWindow;

namespace Lzk {

// Progress state of a long operation, carried by progress signals to the window that owns
// the taskbar button.
enum class WinProgressState : int {
    NoProgress = 0,
    Indeterminate = 1,
    Normal = 2,
    Stopping = 4,
};

namespace WinTaskbarEvent {
// Custom event type number, registered once at start-up; nothing posts it on this platform.
extern const int TaskbarButtonCreated;
} // namespace WinTaskbarEvent

// Taskbar progress of a window. On this platform it keeps the values it is given and shows
// nothing.
class WinTaskbarButton final : public QObject
{
  public:
    explicit WinTaskbarButton(QObject *parent);

    void setWindow(QWindow *window);
    void updateProgress();

    // Stored bounded to the range.
    void setProgressValue(int value);
    // A maximum below the minimum is raised to it; a value outside the range becomes the
    // minimum.
    void setProgressRange(int minimum, int maximum);
    void setProgressState(WinProgressState state);

    int progressValue() const { return m_value; }
    int progressMinimum() const { return m_minimum; }
    int progressMaximum() const { return m_maximum; }
    WinProgressState progressState() const { return m_state; }

    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    int m_value = 0;
    int m_minimum = 0;
    int m_maximum = 100;
    WinProgressState m_state = WinProgressState::NoProgress;
    QPointer<QWindow> m_window; // never set on this platform
};

// Native event filter of the taskbar button; passes everything on here.
class WinTaskbarEventFilter final : public QAbstractNativeEventFilter
{
  public:
    WinTaskbarEventFilter() = default;

    void install();
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;
};

} // namespace Lzk

Q_DECLARE_METATYPE(Lzk::WinProgressState)
