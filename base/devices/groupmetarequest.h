#pragma once

#include <base/requests/basicrequest.h>

#include <QList>
#include <QPointer>
#include <QSet>

namespace Lzk {

// Stands for requests already sent to the members of a group: finishes when all of them have
// finished, fails with the first failure. It carries none of their data.
class GroupMetaRequest final : public BasicRequest
{
    Q_OBJECT
public:
    // The children are not owned; they delete themselves as every request does.
    explicit GroupMetaRequest(const QList<BasicRequest *> &children);

    void send() override;

protected:
    void processResponse(const AbstractHeaderPtr &, const QByteArray &) override {}

private:
    void onChildFinished(const BasicRequest *child);
    void onChildFailed(FailureReason reason);

    // Guarded: a child that ended deletes itself while others still run.
    QList<QPointer<BasicRequest>> m_children;
    QSet<const BasicRequest *> m_finishedChildren;
    qsizetype m_nDistinctChildren = 0;
};

} // namespace Lzk
