#include "simplesequentialrequest.h"

#include <QTimer>

namespace Lzk {

SimpleSequentialRequest::SimpleSequentialRequest(const QList<AbstractRequest *> &requests)
    : m_nExpected(int(requests.size()))
{
    for (AbstractRequest *request : requests)
        runRequest(request, 1.0 / m_nExpected);
    // Nothing would ever end it; callers connect after construction, so end one pass later.
    if (m_nExpected == 0) {
        QTimer::singleShot(0, this, [this] {
            if (!isDone())
                finish();
        });
    }
}

void SimpleSequentialRequest::onRequestFinished(AbstractRequest *)
{
    if (isDone())
        return;
    ++m_nFinished;
    if (m_nFinished == m_nExpected)
        finish();
}

} // namespace Lzk
