#include "groupmetarequest.h"

namespace Lzk {

GroupMetaRequest::GroupMetaRequest(const QList<BasicRequest *> &children)
    : BasicRequest(nullptr)
    , m_nDistinctChildren(QSet<BasicRequest *>(children.cbegin(), children.cend()).size())
{
    for (BasicRequest *child : children) {
        m_children.append(child);
        connect(child, &AbstractRequest::finished, this, [this, child] { onChildFinished(child); });
        connect(child, &AbstractRequest::failed, this, &GroupMetaRequest::onChildFailed);
    }
}

void GroupMetaRequest::send()
{
    for (const QPointer<BasicRequest> &child : std::as_const(m_children)) {
        if (child)
            child->send();
    }
}

void GroupMetaRequest::onChildFinished(const BasicRequest *child)
{
    m_finishedChildren.insert(child);
    if (m_finishedChildren.size() == m_nDistinctChildren)
        finish();
}

void GroupMetaRequest::onChildFailed(FailureReason reason)
{
    // The other children go on alone; their ends no longer concern us.
    for (const QPointer<BasicRequest> &child : std::as_const(m_children)) {
        if (child)
            disconnect(child.data(), nullptr, this, nullptr);
    }
    fail(reason);
}

} // namespace Lzk
