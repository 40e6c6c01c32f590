#include "treeitemerror.h"

#include "treeitemdescription.h"

namespace Lzk {

TreeItemDataOutOfRange::TreeItemDataOutOfRange(int value, const QString &xmlTag)
    : TreeItemError(
        QStringLiteral("Illegal value %1 on item of tag %2").arg(QString::number(value), xmlTag))
{}

IllegalItemData::IllegalItemData(const QVariant &value, const QString &xmlTag)
    : TreeItemError(QStringLiteral("Illegal data %1 (%2) for item of tag %3.")
                        .arg(value.toString(), QString::fromLatin1(value.typeName()), xmlTag))
{}

IllegalChildArraySizeError::IllegalChildArraySizeError(
    int size, const QString &parentXmlTag, const QString &childXmlTag, int minCount, int maxCount)
    : TreeItemError(QStringLiteral("Size %1 forbidden %2 > %3, allowed range is %4..%5")
                        .arg(QString::number(size),
                             parentXmlTag,
                             childXmlTag,
                             QString::number(minCount),
                             QString::number(maxCount)))
{}

IllegalChildArraySizeError::IllegalChildArraySizeError(int size,
                                                       const QString &parentXmlTag,
                                                       const TreeItemConnection &connection)
    : IllegalChildArraySizeError(size,
                                 parentXmlTag,
                                 connection.description ? connection.description->xmlTag()
                                                        : QString(),
                                 connection.minCount,
                                 connection.maxCount)
{}

ChildNotFoundError::ChildNotFoundError(const QString &parentName, const QString &xmlTag)
    : TreeItemError(QStringLiteral("ChildNotFoundError: %1 has not enough children named %2")
                        .arg(parentName, xmlTag))
{}

FailedChildCreationError::FailedChildCreationError(const QString &parentName,
                                                   const QString &xmlTag,
                                                   const QString &reason)
    : TreeItemError(QStringLiteral("FailedChildCreationError: %1 could not create %2: %3")
                        .arg(parentName, xmlTag, reason))
{}

} // namespace Lzk
