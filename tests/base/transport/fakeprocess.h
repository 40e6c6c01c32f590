#pragma once

#include <QHostAddress>
#include <QProcess>
#include <QStringList>

#include <memory>

namespace ZkTest {

// zkfake as a child process, started through an optional launcher (e.g. "ip netns exec").
class FakeProcess
{
public:
    // Waits for the "ready" line; false with the process's output in error() otherwise.
    bool start(const QStringList &args, const QStringList &launcher = {});
    // Kills the child and waits for it to go.
    void stop();
    ~FakeProcess();

    quint16 port() const { return m_port; }
    QString error() const { return m_error; }

    static QString program();

private:
    std::unique_ptr<QProcess> m_process;
    quint16 m_port = 0;
    QString m_error;
};

} // namespace ZkTest
