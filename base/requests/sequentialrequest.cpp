#include "sequentialrequest.h"

namespace Lzk {

bool SequentialRequest::isStarted() const
{
    for (const Entry &entry : m_entries) {
        if (!entry.request || entry.request->isStarted())
            return true;
    }
    return false;
}

bool SequentialRequest::isFinished() const
{
    for (const Entry &entry : m_entries) {
        if (entry.request && !entry.request->isFinished())
            return false;
    }
    return true;
}

double SequentialRequest::progress() const
{
    double sum = 0.0;
    for (const Entry &entry : m_entries)
        sum += entry.weight * (entry.request ? entry.request->progress() : 1.0);
    return sum;
}

DeviceError SequentialRequest::error() const
{
    if (const AbstractRequest *current = currentRequest())
        return current->error();
    return DeviceError();
}

AbstractRequest *SequentialRequest::currentRequest() const
{
    for (const Entry &entry : m_entries) {
        if (entry.request && entry.request->isStarted())
            return entry.request.data();
    }
    return nullptr;
}

void SequentialRequest::abort()
{
    // A copy: aborting a sub-request re-enters through its failed signal.
    const QList<Entry> entries = m_entries;
    for (const Entry &entry : entries) {
        if (entry.request)
            entry.request->abort();
    }
}

void SequentialRequest::runRequest(AbstractRequest *request, double weight)
{
    m_entries.append({request, weight});
    connect(request, &AbstractRequest::finished, this, [this, request] {
        onRequestFinished(request);
        emit progressed(progress());
    });
    connect(request, &AbstractRequest::failed, this, &SequentialRequest::onRequestFailed);
    connect(request, &AbstractRequest::progressed, this, [this] { emit progressed(progress()); });
}

void SequentialRequest::onRequestFailed(FailureReason reason)
{
    if (m_done)
        return;
    fail(reason);
}

void SequentialRequest::fail(FailureReason reason)
{
    m_done = true;
    abort();
    deleteLater();
    emit failed(reason);
}

void SequentialRequest::finish()
{
    m_done = true;
    deleteLater();
    emit finished();
}

} // namespace Lzk
