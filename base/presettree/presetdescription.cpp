#include "presetdescription.h"

#include "dpreset.h"
#include "routingmatrix.h"
#include "treeitem.h"
#include "treeitemdescription.h"
#include "treeitemerror.h"

#include <base/core/exception.h>

#include <limits>

namespace Lzk {

const QRegularExpression PresetDescription::DefaultPresetNameRegExp(QStringLiteral(
    "[[:graph:]\\xc0-\\xff](?:[[:print:]\\xc0-\\xff]{0,20}[[:graph:]\\xc0-\\xff])?"));

PresetDescription::PresetDescription(const AbstractModelLimitsRepo *modelConfig)
    : m_modelConfig(modelConfig)
{}

PresetDescription::~PresetDescription() = default;

bool PresetDescription::writeValue(DPreset *preset,
                                   const TIAddr &address,
                                   const QVariant &value) const
{
    TreeItem *item = preset->itemForAddress(address);
    if (!item->description()->isLegalValue(value))
        throw IllegalItemData(value, address.lastTag());
    return item->setData(value);
}

void PresetDescription::resizeChildArray(DPreset *preset,
                                         const TIAddr &address,
                                         const QString &tag,
                                         int count) const
{
    TreeItem *item = preset->itemForAddress(address);
    item->resizeChildArray(tag, count);
    if (m_hasRoutingMatrix && address.size() == 1 && address.firstTag() == u"device"
        && address.firstIndex() == 0 && (tag == u"input" || tag == u"output"))
        preset->routingMatrix()->adaptDimensionsToDeviceItem(*item);
}

namespace {

void collectIllegalItems(const TreeItem *item, QList<PresetErrorReport> &reports)
{
    if (!item->hasLegalValue())
        reports.append(PresetErrorReport{0, {item->addressInPreset()}});
    for (const TreeItem *child : item->children())
        collectIllegalItems(child, reports);
}

} // namespace

QList<PresetErrorReport> PresetDescription::buildErrorReports(const DPreset *preset) const
{
    QList<PresetErrorReport> reports;
    collectIllegalItems(preset->rootItem(), reports);
    return reports;
}

std::pair<double, double> PresetDescription::recommendedRange(const DPreset *,
                                                              const TIAddr &address) const
{
    return hardRangeForTag(address.lastTag());
}

TIBAddr PresetDescription::affectedRanges(const TIAddr &) const
{
    return {};
}

TreeItemDescription *PresetDescription::createTreeItemDescription(const QString &name,
                                                                  const QString &xmlTag,
                                                                  int valueType)
{
    if (m_itemDescriptions.contains(xmlTag))
        throw PresetDescriptionError(m_name,
                                     QStringLiteral("Duplicate definition of %1").arg(xmlTag));
    auto description = std::make_shared<TreeItemDescription>(name, xmlTag, valueType);
    m_itemDescriptions.insert(xmlTag, description);
    return description.get();
}

void PresetDescription::connectTreeItemProperties(const QString &parentTag,
                                                  const QString &childTag,
                                                  int minCount,
                                                  int maxCount)
{
    if (parentTag == childTag)
        throw PresetDescriptionError(m_name,
                                     QStringLiteral("Can't connect %1 to itself").arg(parentTag));
    const auto parent = m_itemDescriptions.constFind(parentTag);
    const auto child = m_itemDescriptions.constFind(childTag);
    if (parent == m_itemDescriptions.cend() || child == m_itemDescriptions.cend())
        throw PresetDescriptionError(
            m_name,
            QStringLiteral("Can't add <child> %1 to <parent> %2.").arg(childTag, parentTag));
    (*parent)->addChildItem(child->get(), minCount, maxCount);
}

void PresetDescription::inheritFrom(const PresetDescription *base)
{
    if (!m_itemDescriptions.isEmpty())
        throw PresetDescriptionError(
            m_name, QStringLiteral("inheritFrom can't be called after descriptions are assigned"));
    m_itemDescriptions = base->m_itemDescriptions;
    m_rootTag = base->m_rootTag;
    m_hasRoutingMatrix = base->m_hasRoutingMatrix;
}

const TreeItemDescription *PresetDescription::itemDescriptionByXmlTag(const QString &tag) const
{
    const auto it = m_itemDescriptions.constFind(tag);
    return it == m_itemDescriptions.cend() ? nullptr : it->get();
}

TreeItemConnection PresetDescription::itemConnection(const QString &parentTag,
                                                     const QString &childTag) const
{
    const TreeItemDescription *parent = itemDescriptionByXmlTag(parentTag);
    return parent ? parent->connectionTo(childTag) : TreeItemConnection();
}

int PresetDescription::nMaxChildren(const QString &parentTag, const QString &childTag) const
{
    return itemConnection(parentTag, childTag).maxCount;
}

std::pair<double, double> PresetDescription::hardRangeForTag(const QString &tag) const
{
    const TreeItemDescription *description = itemDescriptionByXmlTag(tag);
    if (!description)
        return {std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max()};
    return {description->minimum(), description->maximum()};
}

bool PresetDescription::hasAddress(const TIAddr &address) const
{
    const TreeItemDescription *current = itemDescriptionByXmlTag(m_rootTag);
    if (address.isEmpty())
        return true;
    if (!current)
        return false;
    for (qsizetype i = 0; i < address.size(); ++i) {
        const TIAddr::Level &level = address.level(i);
        const TreeItemDescription *child = itemDescriptionByXmlTag(level.tag);
        const TreeItemConnection connection
            = child ? current->connectionTo(child) : TreeItemConnection();
        if (level.index < 0 || level.index >= connection.maxCount)
            return false;
        current = child;
    }
    return true;
}

} // namespace Lzk
