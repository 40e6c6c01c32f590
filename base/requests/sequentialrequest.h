#pragma once

#include "abstractrequest.h"

#include <QList>
#include <QPointer>

namespace Lzk {

// Follows sub-requests with progress weights and fails with the first one that fails. Derived
// requests add each sub-request with runRequest and send it themselves.
class SequentialRequest : public AbstractRequest
{
    Q_OBJECT
public:
    SequentialRequest() = default;

    bool isStarted() const override;
    bool isFinished() const override;
    double progress() const override;
    DeviceError error() const override;
    void abort() override;

    AbstractRequest *currentRequest() const;

protected:
    struct Entry
    {
        QPointer<AbstractRequest> request;
        double weight = 0.0;
    };

    void runRequest(AbstractRequest *request, double weight);
    virtual void onRequestFinished(AbstractRequest *request) = 0;
    void onRequestFailed(FailureReason reason);
    void fail(FailureReason reason);
    void finish();
    bool isDone() const { return m_done; }
    const QList<Entry> &entries() const { return m_entries; }

private:
    QList<Entry> m_entries;
    bool m_done = false;
};

} // namespace Lzk
