#pragma once

#include <base/requests/abstractrequest.h>

namespace ZkTest {

// A request the test ends by hand; it deletes itself like a real one.
class FakeRequest final : public Lzk::AbstractRequest
{
    Q_OBJECT
public:
    FakeRequest() = default;

    bool isStarted() const override { return true; }
    bool isFinished() const override { return m_finished; }
    double progress() const override { return m_finished ? 1.0 : m_progress; }
    Lzk::DeviceError error() const override { return {}; }
    void abort() override { failWith(Aborted); }

    void setProgress(double progress)
    {
        m_progress = progress;
        emit progressed(progress);
    }
    void succeed()
    {
        if (m_ended)
            return;
        m_ended = m_finished = true;
        deleteLater();
        emit finished();
    }
    void failWith(FailureReason reason)
    {
        if (m_ended)
            return;
        m_ended = true;
        deleteLater();
        emit failed(reason);
    }

private:
    double m_progress = 0.0;
    bool m_finished = false;
    bool m_ended = false;
};

} // namespace ZkTest
