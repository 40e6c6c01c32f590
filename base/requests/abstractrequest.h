#pragma once

#include <base/protocol/deviceerror.h>

#include <QObject>

namespace Lzk {

// An asynchronous operation on a device. It has no parent, ends exactly once with finished or
// failed, and deletes itself right before that last signal reaches its receivers.
class AbstractRequest : public QObject
{
    Q_OBJECT
public:
    enum FailureReason {
        Aborted = 0,
        Rejected = 1,
        TimedOut = 2,
        ErrorProcessing = 3,
    };
    Q_ENUM(FailureReason)

    static QString reasonToString(FailureReason reason);

    virtual bool isStarted() const = 0;
    virtual bool isFinished() const = 0;
    virtual double progress() const = 0;
    virtual DeviceError error() const = 0;
    virtual void abort() = 0;

signals:
    void progressed(double progress);
    void finished();
    void failed(Lzk::AbstractRequest::FailureReason reason);

protected:
    AbstractRequest();
};

} // namespace Lzk
