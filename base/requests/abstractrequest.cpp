#include "abstractrequest.h"

namespace Lzk {

AbstractRequest::AbstractRequest()
    : QObject(nullptr)
{}

QString AbstractRequest::reasonToString(FailureReason reason)
{
    switch (reason) {
    case Aborted:
        return tr("The request has been aborted.");
    case Rejected:
        return tr("Request rejected by device.");
    case TimedOut:
        return tr("Request timed out.");
    case ErrorProcessing:
        return tr("Error processing request.");
    }
    return tr("Error processing request.");
}

} // namespace Lzk
