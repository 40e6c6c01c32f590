#include "scriptjobqueue.h"

#include <scripting/runner/scriptrunner.h>

#include <QTimer>

namespace Zks::Man {

ScriptJobQueue::ScriptJobQueue(ScriptRunner &runner, QObject *parent)
    : QObject(parent)
{
    connect(&runner, &ScriptRunner::finished, this, &ScriptJobQueue::handleJobFinished);
}

void ScriptJobQueue::add(std::function<void()> job)
{
    m_jobs.append(std::move(job));
}

void ScriptJobQueue::start()
{
    runNext();
}

void ScriptJobQueue::runNext()
{
    if (m_jobs.isEmpty()) {
        emit finished(m_exitCode);
        return;
    }
    m_jobRunning = true;
    const std::function<void()> job = m_jobs.takeFirst();
    job();
}

void ScriptJobQueue::handleJobFinished(int exitCode)
{
    if (!m_jobRunning)
        return;
    m_jobRunning = false;
    if (m_exitCode == 0)
        m_exitCode = exitCode;
    // Queued, so a job that reports from inside its call has returned before the next starts.
    QTimer::singleShot(0, this, &ScriptJobQueue::runNext);
}

} // namespace Zks::Man
