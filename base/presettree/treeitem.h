#pragma once

#include "tiaddr.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>

namespace Lzk {

class TreeItemDescription;
enum class Eqtype : int;

// Kind of a structure change; the numbers are stored and sent, keep them.
enum class ChangeType : int { Add = 0, Remove = 1, Other = 2 };

// One item of a preset tree. It owns its children itself (not through QObject parenthood);
// items taken out of a tree are deleted with deleteLater so that receivers of the change
// signal can still look at them. Only the root emits the two signals.
class TreeItem final : public QObject
{
    Q_OBJECT
public:
    // The item is not entered into the parent's child list.
    TreeItem(const TreeItemDescription *description, bool withDefaultChildren, TreeItem *parent);
    ~TreeItem() override;

    // Deep copy without parent; emits nothing.
    std::unique_ptr<TreeItem> clone() const;

    const TreeItemDescription *description() const { return m_description; }
    TreeItem *parentItem() const { return m_parent; }
    const QList<TreeItem *> &children() const { return m_children; }
    const QVariant &value() const { return m_value; }
    const QString &xmlTag() const;
    const QString &name() const;

    // Index among the parent's children of the same description; -1 without parent.
    int position() const;
    TreeItem *rootItem();
    const TreeItem *rootItem() const;
    // Throws ChildNotFoundError.
    TreeItem *child(QStringView tag, int index) const;
    TreeItem *childOrNull(QStringView tag, int index) const;
    bool hasChild(QStringView tag) const;
    int childCountByXmlTag(QStringView tag) const;
    int childCountByItemDescription(const TreeItemDescription *description) const;
    QList<TreeItem *> childrenByXmlTag(QStringView tag) const;
    QVariant childData(QStringView tag, int index) const;
    TIAddr addressInPreset() const;
    bool mayAdd(QStringView tag) const;
    bool mayAdd(const TreeItemDescription *description) const;
    bool mayRemove(QStringView tag) const;
    bool mayRemove(const TreeItemDescription *description) const;

    // Values of items with a device integer go through it, so they land on the device grid.
    // Neither checks legality; the preset does that before writing.
    bool setData(const QVariant &value);
    bool setDataFromBinaryImported(int binaryValue);
    bool setChildData(QStringView tag, const QVariant &value);
    bool setChildDataFromBinaryImported(QStringView tag, int binaryValue);
    bool hasBinaryExportValue() const;
    bool valueEquals(const QVariant &value) const;
    bool hasLegalValue() const;
    QString stringValue() const;
    void notifyChange(QList<TreeItem *> line);

    TreeItem *createChild(QStringView tag);
    TreeItem *createChild(const TreeItemDescription *description);
    TreeItem *createChildInternal(const TreeItemDescription *description);
    // These take ownership of item; the connection's limits are not checked. The raw-pointer
    // forms move an item that still sits in a tree.
    void addChild(TreeItem *item);
    void addChild(std::unique_ptr<TreeItem> item);
    void addChildInternal(TreeItem *item);
    void addChildInternal(std::unique_ptr<TreeItem> item);
    // Appends when before is null or not a child.
    void insertChild(TreeItem *item, const TreeItem *before);
    void insertChild(std::unique_ptr<TreeItem> item, const TreeItem *before);
    // Hands the child over to the caller, silently like detachFromTree(); null when item is
    // not a child of this one.
    std::unique_ptr<TreeItem> takeChildUP(TreeItem *item);
    void removeChild(TreeItem *item);
    void removeAllChildrenWithTag(QStringView tag);
    void resizeChildArray(const QString &tag, int count);
    void resetChild(const QString &tag, int index);
    // order lists the old indexes in their new order; anything but a permutation is refused.
    void reorderChildrenOfTag(const QString &tag, const QList<int> &order);
    void replaceItemsOfTagWithCopiesOf(const QString &tag, const QList<TreeItem *> &items);
    void correctStructure();
    void correctStructureRecursively();
    void detachFromTree();
    void notifyStructureChange(TreeItem *parent,
                               ChangeType changeType,
                               const QString &tag,
                               int position);

    template <typename T> T childValueOr(QStringView tag, T defaultValue) const
    {
        const TreeItem *item = childOrNull(tag, 0);
        return item ? item->m_value.value<T>() : defaultValue;
    }
    // Range-checked readers; throw TreeItemDataOutOfRange or ChildNotFoundError.
    int childInputType(int index) const;
    int childEqualizeMeasurement(int index) const;
    int intValue() const { return m_value.value<int>(); }

signals:
    void itemChanged(QList<Lzk::TreeItem *> line);
    void
    structureChanged(Lzk::TreeItem *parent, Lzk::ChangeType changeType, QString tag, int position);

private:
    // Children of one description in list order, so that lookups by tag and index do not
    // scan the whole child list (outputs of a wide matrix would make passes quadratic).
    struct ChildGroup
    {
        const TreeItemDescription *description = nullptr;
        QList<TreeItem *> items;
    };

    ChildGroup *groupOf(const TreeItemDescription *description);
    const ChildGroup *groupOf(const TreeItemDescription *description) const;
    // The one group with the tag; null when none or several descriptions carry it.
    const ChildGroup *uniqueGroupOf(QStringView tag, bool *several) const;
    void appendToLists(TreeItem *item);
    void takeFromLists(TreeItem *item);
    void rebuildGroups();
    void takeOut(TreeItem *item);

    const TreeItemDescription *m_description;
    TreeItem *m_parent;
    QList<TreeItem *> m_children;
    QVariant m_value;
    QList<ChildGroup> m_groups;
};

// The "eqtype" child with the index; throws TreeItemDataOutOfRange outside 0..10.
Eqtype readEqtype(const TreeItem &item, int index);

} // namespace Lzk

Q_DECLARE_METATYPE(Lzk::ChangeType)
