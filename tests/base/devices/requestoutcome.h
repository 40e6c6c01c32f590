#pragma once

#include <base/requests/abstractrequest.h>

#include <gtest/gtest.h>

#include <QObject>
#include <QTest>

#include <optional>

namespace ZkTest {

// How a request ended.
struct RequestOutcome
{
    bool finished = false;
    std::optional<Lzk::AbstractRequest::FailureReason> failure;
    int endings = 0;
};

// Waits for the request's end and calls onFinish with it from the finished handler, while the
// request still lives; the request deletes itself afterwards.
template <typename R, typename OnFinish>
RequestOutcome waitForEnd(R *request, OnFinish onFinish, int timeoutMs = 5000)
{
    RequestOutcome out;
    QObject::connect(request, &Lzk::AbstractRequest::finished, request, [&out, request, onFinish] {
        out.finished = true;
        ++out.endings;
        onFinish(request);
    });
    QObject::connect(request,
                     &Lzk::AbstractRequest::failed,
                     request,
                     [&out](Lzk::AbstractRequest::FailureReason reason) {
                         out.failure = reason;
                         ++out.endings;
                     });
    EXPECT_TRUE(QTest::qWaitFor([&out] { return out.finished || out.failure; }, timeoutMs));
    return out;
}

} // namespace ZkTest
