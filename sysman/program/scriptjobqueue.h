#pragma once

#include <QObject>

#include <functional>

namespace Zks {
class ScriptRunner;
} // namespace Zks

namespace Zks::Man {

// Runs script jobs one after another on one runner; the result is the first non-zero exit
// code, 0 when every job succeeded.
class ScriptJobQueue final : public QObject
{
    Q_OBJECT
public:
    explicit ScriptJobQueue(ScriptRunner &runner, QObject *parent = nullptr);

    // Each job makes one call on the runner, which answers with one finished(int).
    void add(std::function<void()> job);
    void start();

signals:
    void finished(int exitCode);

private:
    void runNext();
    void handleJobFinished(int exitCode);

    QList<std::function<void()>> m_jobs;
    bool m_jobRunning = false;
    int m_exitCode = 0;
};

} // namespace Zks::Man
