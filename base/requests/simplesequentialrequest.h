#pragma once

#include "sequentialrequest.h"

namespace Lzk {

// Finishes when every request of a fixed list has finished; sends none of them.
class SimpleSequentialRequest : public SequentialRequest
{
    Q_OBJECT
public:
    // An empty list finishes on the next pass of the event loop.
    explicit SimpleSequentialRequest(const QList<AbstractRequest *> &requests);

protected:
    void onRequestFinished(AbstractRequest *request) override;

private:
    int m_nExpected = 0;
    int m_nFinished = 0;
};

} // namespace Lzk
