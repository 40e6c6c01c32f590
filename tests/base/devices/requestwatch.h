#pragma once

#include "requestoutcome.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <functional>

#include <memory>

namespace ZkTest {

// Calls back when an object gains a child: a preset backup adopts each preset as it arrives.
class ChildWatch final : public QObject
{
public:
    explicit ChildWatch(std::function<void()> onChild)
        : m_onChild(std::move(onChild))
    {}
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::ChildAdded)
            m_onChild();
        return false;
    }

private:
    std::function<void()> m_onChild;
};

// Records how a request ends from the moment it is watched, for requests that may end while
// the test still waits for another one (a write and its follow-up read).
inline std::shared_ptr<RequestOutcome> watch(Lzk::AbstractRequest *request)
{
    auto outcome = std::make_shared<RequestOutcome>();
    QObject::connect(request, &Lzk::AbstractRequest::finished, request, [outcome] {
        outcome->finished = true;
        ++outcome->endings;
    });
    QObject::connect(request,
                     &Lzk::AbstractRequest::failed,
                     request,
                     [outcome](Lzk::AbstractRequest::FailureReason reason) {
                         outcome->failure = reason;
                         ++outcome->endings;
                     });
    return outcome;
}

// Runs the event loop until the watched request has ended, then lets ended requests delete
// themselves.
inline RequestOutcome waitFor(const std::shared_ptr<RequestOutcome> &outcome, int timeoutMs = 5000)
{
    EXPECT_TRUE(QTest::qWaitFor([&outcome] { return outcome->endings > 0; }, timeoutMs));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(outcome->endings, 1);
    return *outcome;
}

inline RequestOutcome runToEnd(Lzk::AbstractRequest *request, int timeoutMs = 5000)
{
    return waitFor(watch(request), timeoutMs);
}

// Lets the reads that a test does not wait for end before the device goes: the mock device
// answers on the next passes of the event loop.
inline void settle()
{
    for (int i = 0; i < 50; ++i)
        QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A write and the read that follows it, both watched before either can end.
inline bool bothFinish(Lzk::AbstractRequest *write, Lzk::AbstractRequest *followUp)
{
    if (!write || !followUp)
        return false;
    const auto written = watch(write);
    const auto read = watch(followUp);
    return waitFor(written).finished && waitFor(read).finished;
}

} // namespace ZkTest
