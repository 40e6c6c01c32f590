#pragma once

#include <QEventLoop>
#include <QTimer>

#include <functional>

namespace ZkTest {

// Runs the event loop until `done` or the time-out. Unlike QTest::qWaitFor it never sleeps
// between turns, which would add its pause to every round trip of a lock-step transfer.
inline bool runUntil(const std::function<bool()> &done, int timeoutMs)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    check.start(5);
    loop.exec();
    return done();
}

} // namespace ZkTest
