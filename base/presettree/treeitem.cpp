#include "treeitem.h"

#include "treeitemdescription.h"
#include "treeitemerror.h"

#include <base/core/logging.h>
#include <base/device/deviceenums.h>

#include <QColor>

#include <algorithm>

namespace Lzk {

namespace {

[[maybe_unused]] const int s_changeTypeId = qRegisterMetaType<ChangeType>("Lzk::ChangeType");

// Values outside 0..maximum fail, negative ones too (compared without sign).
int checkedInt(const QVariant &value, const QString &tag, int maximum)
{
    const int v = value.toInt();
    if (static_cast<unsigned>(v) > static_cast<unsigned>(maximum))
        throw TreeItemDataOutOfRange(v, tag);
    return v;
}

} // namespace

TreeItem::TreeItem(const TreeItemDescription *description,
                   bool withDefaultChildren,
                   TreeItem *parent)
    : m_description(description)
    , m_parent(parent)
{
    const QVariant defaultValue = description->defaultValue();
    if (defaultValue.isValid())
        m_value = defaultValue;
    if (withDefaultChildren) {
        const QList<const TreeItemDescription *> defaults = description->defaultChildren();
        try {
            for (const TreeItemDescription *child : defaults)
                createChildInternal(child);
        } catch (...) {
            // No destructor runs for a half-built item.
            for (TreeItem *child : std::as_const(m_children)) {
                child->m_parent = nullptr;
                delete child;
            }
            throw;
        }
    }
}

TreeItem::~TreeItem()
{
    if (m_parent)
        m_parent->takeFromLists(this);
    for (TreeItem *child : std::as_const(m_children)) {
        child->m_parent = nullptr;
        delete child;
    }
}

std::unique_ptr<TreeItem> TreeItem::clone() const
{
    auto copy = std::make_unique<TreeItem>(m_description, false, nullptr);
    for (const TreeItem *child : m_children)
        copy->addChildInternal(child->clone());
    if (m_value.isValid())
        copy->m_value = m_value;
    return copy;
}

const QString &TreeItem::xmlTag() const
{
    return m_description->xmlTag();
}

const QString &TreeItem::name() const
{
    return m_description->name();
}

TreeItem::ChildGroup *TreeItem::groupOf(const TreeItemDescription *description)
{
    for (ChildGroup &group : m_groups) {
        if (group.description == description)
            return &group;
    }
    return nullptr;
}

const TreeItem::ChildGroup *TreeItem::groupOf(const TreeItemDescription *description) const
{
    return const_cast<TreeItem *>(this)->groupOf(description);
}

const TreeItem::ChildGroup *TreeItem::uniqueGroupOf(QStringView tag, bool *several) const
{
    const ChildGroup *found = nullptr;
    *several = false;
    for (const ChildGroup &group : m_groups) {
        if (group.items.isEmpty() || group.description->xmlTag() != tag)
            continue;
        if (found) {
            *several = true;
            return nullptr;
        }
        found = &group;
    }
    return found;
}

void TreeItem::appendToLists(TreeItem *item)
{
    m_children.append(item);
    if (ChildGroup *group = groupOf(item->m_description))
        group->items.append(item);
    else
        m_groups.append(ChildGroup{item->m_description, {item}});
}

void TreeItem::takeFromLists(TreeItem *item)
{
    m_children.removeOne(item);
    if (ChildGroup *group = groupOf(item->m_description))
        group->items.removeOne(item);
}

void TreeItem::rebuildGroups()
{
    for (ChildGroup &group : m_groups)
        group.items.clear();
    for (TreeItem *child : std::as_const(m_children)) {
        if (ChildGroup *group = groupOf(child->m_description))
            group->items.append(child);
        else
            m_groups.append(ChildGroup{child->m_description, {child}});
    }
}

void TreeItem::takeOut(TreeItem *item)
{
    takeFromLists(item);
    item->m_parent = nullptr;
    item->deleteLater();
}

int TreeItem::position() const
{
    if (!m_parent)
        return -1;
    const ChildGroup *group = m_parent->groupOf(m_description);
    return group ? static_cast<int>(group->items.indexOf(this)) : -1;
}

TreeItem *TreeItem::rootItem()
{
    TreeItem *item = this;
    while (item->m_parent)
        item = item->m_parent;
    return item;
}

const TreeItem *TreeItem::rootItem() const
{
    return const_cast<TreeItem *>(this)->rootItem();
}

TreeItem *TreeItem::childOrNull(QStringView tag, int index) const
{
    if (index < 0)
        return nullptr;
    bool several = false;
    if (const ChildGroup *group = uniqueGroupOf(tag, &several))
        return index < group->items.size() ? group->items.at(index) : nullptr;
    if (!several)
        return nullptr;
    for (TreeItem *child : m_children) {
        if (child->xmlTag() == tag && index-- == 0)
            return child;
    }
    return nullptr;
}

TreeItem *TreeItem::child(QStringView tag, int index) const
{
    TreeItem *item = childOrNull(tag, index);
    if (!item)
        throw ChildNotFoundError(name(), tag.toString());
    return item;
}

bool TreeItem::hasChild(QStringView tag) const
{
    return childOrNull(tag, 0) != nullptr;
}

int TreeItem::childCountByXmlTag(QStringView tag) const
{
    qsizetype count = 0;
    for (const ChildGroup &group : m_groups) {
        if (group.description->xmlTag() == tag)
            count += group.items.size();
    }
    return static_cast<int>(count);
}

int TreeItem::childCountByItemDescription(const TreeItemDescription *description) const
{
    const ChildGroup *group = groupOf(description);
    return group ? static_cast<int>(group->items.size()) : 0;
}

QList<TreeItem *> TreeItem::childrenByXmlTag(QStringView tag) const
{
    bool several = false;
    if (const ChildGroup *group = uniqueGroupOf(tag, &several))
        return group->items;
    QList<TreeItem *> result;
    if (several) {
        for (TreeItem *child : m_children) {
            if (child->xmlTag() == tag)
                result.append(child);
        }
    }
    return result;
}

QVariant TreeItem::childData(QStringView tag, int index) const
{
    return child(tag, index)->m_value;
}

TIAddr TreeItem::addressInPreset() const
{
    QList<const TreeItem *> line;
    for (const TreeItem *item = this; item->m_parent; item = item->m_parent)
        line.append(item);
    TIAddr address;
    for (auto it = line.crbegin(); it != line.crend(); ++it)
        address = address.child((*it)->xmlTag(), (*it)->position());
    return address;
}

bool TreeItem::mayAdd(QStringView tag) const
{
    const TreeItemDescription *description = m_description->childDescriptionByXmlTag(tag);
    return description && mayAdd(description);
}

bool TreeItem::mayAdd(const TreeItemDescription *description) const
{
    return childCountByItemDescription(description)
           < m_description->connectionTo(description).maxCount;
}

bool TreeItem::mayRemove(QStringView tag) const
{
    const TreeItemDescription *description = m_description->childDescriptionByXmlTag(tag);
    return description && mayRemove(description);
}

bool TreeItem::mayRemove(const TreeItemDescription *description) const
{
    return childCountByItemDescription(description)
           > m_description->connectionTo(description).minCount;
}

bool TreeItem::setData(const QVariant &value)
{
    if (hasBinaryExportValue())
        return setDataFromBinaryImported(m_description->binaryValueFromVariant(value));
    const QVariant cleaned = m_description->cleanData(value);
    if (cleaned == m_value)
        return false;
    m_value = cleaned;
    notifyChange({});
    return true;
}

bool TreeItem::setDataFromBinaryImported(int binaryValue)
{
    // A value without device integer (an index that was outside the list when it was
    // imported) counts as different, so that a legal write can still repair the item.
    bool hasCurrent = true;
    int current = 0;
    try {
        current = m_description->binaryValueFromVariant(m_value);
    } catch (const IllegalItemData &) {
        hasCurrent = false;
    }
    if (hasCurrent && current == binaryValue)
        return false;
    if (m_description->isEnumeration()
        && (binaryValue < 0 || binaryValue >= m_description->valueList().size()))
        throw IllegalItemData(QVariant(binaryValue), xmlTag());
    m_value = m_description->variantFromBinaryValue(binaryValue);
    notifyChange({});
    return true;
}

bool TreeItem::setChildData(QStringView tag, const QVariant &value)
{
    return child(tag, 0)->setData(value);
}

bool TreeItem::setChildDataFromBinaryImported(QStringView tag, int binaryValue)
{
    return child(tag, 0)->setDataFromBinaryImported(binaryValue);
}

bool TreeItem::hasBinaryExportValue() const
{
    if (!m_description->valueList().isEmpty())
        return true;
    switch (m_description->valueType()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::Bool:
    case QMetaType::QColor:
        return true;
    default:
        return false;
    }
}

bool TreeItem::valueEquals(const QVariant &value) const
{
    if (hasBinaryExportValue())
        return m_description->binaryValueFromVariant(value)
               == m_description->binaryValueFromVariant(m_value);
    return value == m_value;
}

bool TreeItem::hasLegalValue() const
{
    return m_description->isLegalValue(m_value);
}

QString TreeItem::stringValue() const
{
    const int type = m_description->valueType();
    if (type == QMetaType::Bool)
        return m_value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (type == TreeItemDescription::floatVectorType()) {
        QString text;
        const QList<float> numbers = m_value.value<QList<float>>();
        for (const float x : numbers) {
            text += QString::number(x, 'e', 9);
            text += u' ';
        }
        return text;
    }
    if (m_description->isEnumeration()) {
        bool ok = false;
        const int index = m_value.toInt(&ok);
        if (ok && index >= 0 && index < m_description->valueList().size())
            return m_description->valueList().at(index);
        return QString::number(index);
    }
    return m_value.toString();
}

void TreeItem::notifyChange(QList<TreeItem *> line)
{
    line.append(this);
    if (m_parent)
        m_parent->notifyChange(std::move(line));
    else
        emit itemChanged(line);
}

void TreeItem::notifyStructureChange(TreeItem *parent,
                                     ChangeType changeType,
                                     const QString &tag,
                                     int position)
{
    TreeItem *root = rootItem();
    emit root->structureChanged(parent, changeType, tag, position);
}

TreeItem *TreeItem::createChild(QStringView tag)
{
    const TreeItemDescription *description = m_description->childDescriptionByXmlTag(tag);
    if (!description)
        throw FailedChildCreationError(
            name(), tag.toString(), QStringLiteral("Child xml-tag not known."));
    return createChild(description);
}

TreeItem *TreeItem::createChild(const TreeItemDescription *description)
{
    TreeItem *item = createChildInternal(description);
    notifyStructureChange(this, ChangeType::Add, item->xmlTag(), item->position());
    return item;
}

TreeItem *TreeItem::createChildInternal(const TreeItemDescription *description)
{
    if (!mayAdd(description)) {
        qCWarning(lcPresetTree) << "Item xmlTag:" << xmlTag()
                                << ", failed to add child:" << description->xmlTag();
        throw FailedChildCreationError(
            name(), description->xmlTag(), QStringLiteral("Add not allowed."));
    }
    auto *item = new TreeItem(description, true, this);
    appendToLists(item);
    return item;
}

void TreeItem::addChild(TreeItem *item)
{
    addChildInternal(item);
    notifyStructureChange(this, ChangeType::Add, item->xmlTag(), item->position());
}

void TreeItem::addChild(std::unique_ptr<TreeItem> item)
{
    addChild(item.release()); // the child list owns its items
}

void TreeItem::addChildInternal(TreeItem *item)
{
    item->detachFromTree();
    item->m_parent = this;
    appendToLists(item);
}

void TreeItem::addChildInternal(std::unique_ptr<TreeItem> item)
{
    addChildInternal(item.release());
}

void TreeItem::insertChild(TreeItem *item, const TreeItem *before)
{
    item->detachFromTree();
    item->m_parent = this;
    const qsizetype at = before ? m_children.indexOf(before) : -1;
    if (at < 0) {
        appendToLists(item);
    } else {
        m_children.insert(at, item);
        rebuildGroups();
    }
    notifyStructureChange(this, ChangeType::Other, item->xmlTag(), item->position());
}

void TreeItem::insertChild(std::unique_ptr<TreeItem> item, const TreeItem *before)
{
    insertChild(item.release(), before);
}

std::unique_ptr<TreeItem> TreeItem::takeChildUP(TreeItem *item)
{
    if (!item || item->m_parent != this)
        return nullptr;
    item->detachFromTree();
    return std::unique_ptr<TreeItem>(item);
}

void TreeItem::removeChild(TreeItem *item)
{
    // Freeing an item that another parent still lists would leave that parent dangling.
    if (!item || item->m_parent != this) {
        qCWarning(lcPresetTree) << "Remove of an item that is not a child of" << xmlTag()
                                << "refused";
        return;
    }
    const TreeItemConnection connection = m_description->connectionTo(item->m_description);
    const int count = childCountByItemDescription(item->m_description);
    if (count <= connection.minCount)
        throw IllegalChildArraySizeError(count - 1, xmlTag(), connection);
    const int position = item->position();
    const QString tag = item->xmlTag();
    takeOut(item);
    notifyStructureChange(this, ChangeType::Remove, tag, position);
}

void TreeItem::removeAllChildrenWithTag(QStringView tag)
{
    const QList<TreeItem *> items = childrenByXmlTag(tag);
    for (TreeItem *item : items)
        takeOut(item);
}

void TreeItem::resizeChildArray(const QString &tag, int count)
{
    const TreeItemConnection connection = m_description->connectionTo(tag);
    if (count > connection.maxCount || count < connection.minCount)
        throw IllegalChildArraySizeError(count, xmlTag(), connection);
    const QList<TreeItem *> existing = childrenByXmlTag(tag);
    const qsizetype n = existing.size();
    if (n == count)
        return;
    for (qsizetype i = n; i < count; ++i)
        createChildInternal(connection.description);
    for (qsizetype i = n - 1; i >= count; --i)
        takeOut(existing.at(i));
    notifyStructureChange(this, ChangeType::Other, tag, -1);
}

void TreeItem::resetChild(const QString &tag, int index)
{
    TreeItem *old = child(tag, index);
    auto *item = new TreeItem(old->m_description, true, this);
    m_children[m_children.indexOf(old)] = item;
    ChildGroup *group = groupOf(old->m_description);
    group->items[group->items.indexOf(old)] = item;
    old->m_parent = nullptr;
    old->deleteLater();
    notifyStructureChange(this, ChangeType::Other, tag, index);
}

void TreeItem::reorderChildrenOfTag(const QString &tag, const QList<int> &order)
{
    const QList<TreeItem *> items = childrenByXmlTag(tag);
    QList<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    bool isPermutation = sorted.size() == items.size();
    for (qsizetype i = 0; isPermutation && i < sorted.size(); ++i)
        isPermutation = sorted.at(i) == i;
    if (!isPermutation) {
        qCWarning(lcPresetTree) << "Reorder of" << tag << "in" << xmlTag()
                                << "ignored: not a permutation of" << items.size() << "items";
        return;
    }
    m_children.removeIf([&tag](const TreeItem *child) { return child->xmlTag() == tag; });
    for (const int k : order)
        m_children.append(items.at(k));
    rebuildGroups();
    notifyStructureChange(this, ChangeType::Other, tag, -1);
}

void TreeItem::replaceItemsOfTagWithCopiesOf(const QString &tag, const QList<TreeItem *> &items)
{
    removeAllChildrenWithTag(tag);
    for (const TreeItem *item : items)
        addChildInternal(item->clone());
    notifyStructureChange(this, ChangeType::Other, tag, -1);
}

void TreeItem::correctStructure()
{
    const QList<TreeItemConnection> connections = m_description->connections();
    for (const TreeItemConnection &connection : connections) {
        const QString &tag = connection.description->xmlTag();
        const int count = childCountByXmlTag(tag);
        if (count > connection.maxCount) {
            qCWarning(lcPresetTree) << "Too many children of type " << tag << ", found:" << count
                                    << ", allowed:" << connection.maxCount << "Ignoring.";
        } else if (count < connection.minCount) {
            qCDebug(lcPresetTree) << "Not enough children of type " << tag << ", found: " << count
                                  << ", required:" << connection.minCount << "Correcting.";
            for (int i = count; i < connection.minCount; ++i)
                createChildInternal(connection.description);
        }
    }
}

void TreeItem::correctStructureRecursively()
{
    const QList<TreeItem *> children = m_children;
    for (TreeItem *child : children)
        child->correctStructureRecursively();
    correctStructure();
}

void TreeItem::detachFromTree()
{
    if (!m_parent)
        return;
    m_parent->takeFromLists(this);
    m_parent = nullptr;
}

int TreeItem::childInputType(int index) const
{
    return checkedInt(childData(u"inputtype", index), QStringLiteral("inputtype"), 39);
}

int TreeItem::childEqualizeMeasurement(int index) const
{
    return checkedInt(
        childData(u"equalize-measurement", index), QStringLiteral("equalize-measurement"), 2);
}

Eqtype readEqtype(const TreeItem &item, int index)
{
    return static_cast<Eqtype>(
        checkedInt(item.childData(u"eqtype", index), QStringLiteral("eqtype"), 10));
}

} // namespace Lzk
