#pragma once

#include <base/core/exception.h>

#include <QVariant>

namespace Lzk {

struct TreeItemConnection;

// Common base of the errors of tree items; never thrown itself.
class TreeItemError : public Exception
{
protected:
    using Exception::Exception;
};

class TreeItemDataOutOfRange : public TreeItemError
{
public:
    TreeItemDataOutOfRange(int value, const QString &xmlTag);
};

class IllegalItemData : public TreeItemError
{
public:
    IllegalItemData(const QVariant &value, const QString &xmlTag);
};

class IllegalChildArraySizeError : public TreeItemError
{
public:
    // The connection's child tag and limits go into the message.
    IllegalChildArraySizeError(int size,
                               const QString &parentXmlTag,
                               const QString &childXmlTag,
                               int minCount,
                               int maxCount);
    IllegalChildArraySizeError(int size,
                               const QString &parentXmlTag,
                               const TreeItemConnection &connection);
};

class ChildNotFoundError : public TreeItemError
{
public:
    ChildNotFoundError(const QString &parentName, const QString &xmlTag);
};

class FailedChildCreationError : public TreeItemError
{
public:
    FailedChildCreationError(const QString &parentName,
                             const QString &xmlTag,
                             const QString &reason);
};

} // namespace Lzk
