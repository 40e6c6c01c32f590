#include "dpreset.h"

#include "abstractmodellimitsrepo.h"
#include "presetcontext.h"
#include "routingmatrix.h"
#include "treeitemdescription.h"
#include "treeitemerror.h"

#include <algorithm>
#include <limits>

namespace Lzk {

namespace {

const QString s_configurationTag = QStringLiteral("configuration");
const QString s_deviceTag = QStringLiteral("device");

} // namespace

DPreset::DPreset(const PresetDescription *description, QObject *parent)
    : QObject(parent)
    , m_description(description)
{
    buildRootItem(description);
    m_routingMatrix = new RoutingMatrix(this);
    initRoutingMatrix();
}

DPreset::DPreset(const PresetDescription *description,
                 const TreeItem &deviceItem,
                 const RoutingMatrix &routingMatrix,
                 std::shared_ptr<PresetContext> context,
                 PresetTypeId presetTypeId,
                 QObject *parent)
    : QObject(parent)
    , m_description(description)
    , m_context(std::move(context))
    , m_presetTypeId(presetTypeId)
{
    buildRootItem(description);
    m_routingMatrix = routingMatrix.clone(this);
    connect(m_routingMatrix,
            &RoutingMatrix::entryChanged,
            this,
            &DPreset::onRoutingItemChanged,
            Qt::UniqueConnection);
    // The matrix is adapted only to the copied device item, so a clone keeps every entry.
    replaceDeviceItemInternal(deviceItem.clone());
}

DPreset::~DPreset() = default;

std::unique_ptr<DPreset> DPreset::clone() const
{
    return std::make_unique<DPreset>(
        m_description, *deviceItem(), *m_routingMatrix, m_context, m_presetTypeId);
}

void DPreset::buildRootItem(const PresetDescription *description)
{
    m_rootItem = std::make_unique<TreeItem>(
        description->itemDescriptionByXmlTag(s_configurationTag), true, nullptr);
    connect(m_rootItem.get(),
            &TreeItem::itemChanged,
            this,
            &DPreset::onItemChanged,
            Qt::UniqueConnection);
    connect(m_rootItem.get(),
            &TreeItem::structureChanged,
            this,
            &DPreset::onStructureChanged,
            Qt::UniqueConnection);
}

TreeItem *DPreset::deviceItem() const
{
    return m_rootItem->child(s_deviceTag, 0);
}

const TreeItemDescription *DPreset::itemDescriptionByTag(const QString &tag) const
{
    return m_description->itemDescriptionByXmlTag(tag);
}

void DPreset::setContext(std::shared_ptr<PresetContext> context)
{
    if (m_context)
        disconnect(m_context.get(), nullptr, this, nullptr);
    m_context = std::move(context);
    if (m_context)
        connect(m_context.get(), &PresetContext::valueChanged, this, &DPreset::valueChanged);
}

DeviceSpecMini DPreset::contextMiniSpec() const
{
    return m_context ? m_context->deviceSpecMini() : DeviceSpecMini();
}

void DPreset::copyStateFrom(const DPreset &other, bool keepContext)
{
    emit presetAboutToChange();
    // Copy first: other may be this preset.
    std::unique_ptr<TreeItem> device = other.deviceItem()->clone();
    const std::shared_ptr<PresetContext> context = other.m_context;
    if (other.m_description != m_description) {
        m_description = other.m_description;
        buildRootItem(m_description);
    }
    if (!keepContext)
        setContext(context);
    m_presetTypeId = other.m_presetTypeId;
    replaceDeviceItemInternal(std::move(device));
    if (&other != this)
        m_routingMatrix->copyStateFrom(*other.m_routingMatrix);
    emit presetChanged();
}

void DPreset::switchPresetDescription(const PresetDescription *description,
                                      PresetTypeId presetTypeId)
{
    emit presetAboutToChange();
    m_presetTypeId = presetTypeId;
    m_description = description;
    buildRootItem(description);
    initRoutingMatrix();
    emit presetChanged();
}

void DPreset::replaceDeviceItem(std::unique_ptr<TreeItem> item)
{
    emit presetAboutToChange();
    replaceDeviceItemInternal(std::move(item));
    emit presetChanged();
}

void DPreset::replaceDeviceItemInternal(std::unique_ptr<TreeItem> item)
{
    delete deviceItem();
    TreeItem *device = item.get();
    m_rootItem->addChildInternal(std::move(item));
    m_rootItem->correctStructureRecursively();
    m_routingMatrix->adaptDimensionsToDeviceItem(*device);
}

void DPreset::initRoutingMatrix()
{
    m_routingMatrix->adaptDimensionsToDeviceItem(*deviceItem());
    connect(m_routingMatrix,
            &RoutingMatrix::entryChanged,
            this,
            &DPreset::onRoutingItemChanged,
            Qt::UniqueConnection);
}

TreeItem *DPreset::itemForAddress(const TIAddr &address) const
{
    TreeItem *item = m_rootItem.get();
    for (const TIAddr::Level &level : address.levels())
        item = item->child(level.tag, level.index);
    return item;
}

TreeItem *DPreset::itemForAddressOrNull(const TIAddr &address) const
{
    TreeItem *item = m_rootItem.get();
    for (const TIAddr::Level &level : address.levels()) {
        item = item->childOrNull(level.tag, level.index);
        if (!item)
            return nullptr;
    }
    return item;
}

TIAddr DPreset::addressForItem(const TreeItem *item) const
{
    return item->addressInPreset();
}

QList<TreeItem *> DPreset::itemsForAddress(const TIBAddr &patterns) const
{
    QList<TreeItem *> result;
    for (const TIAddr &pattern : patterns) {
        QList<TreeItem *> current{m_rootItem.get()};
        for (const TIAddr::Level &level : pattern.levels()) {
            QList<TreeItem *> next;
            for (const TreeItem *item : std::as_const(current)) {
                if (level.index < 0) {
                    next.append(item->childrenByXmlTag(level.tag));
                } else if (TreeItem *child = item->childOrNull(level.tag, level.index)) {
                    next.append(child);
                }
            }
            current = std::move(next);
        }
        result.append(current);
    }
    return result;
}

TIBAddr DPreset::compileAddrs(const TIBAddr &patterns) const
{
    TIBAddr result;
    const QList<TreeItem *> items = itemsForAddress(patterns);
    for (const TreeItem *item : items)
        result << item->addressInPreset();
    return result;
}

int DPreset::nItems(const TIBAddr &patterns) const
{
    return static_cast<int>(itemsForAddress(patterns).size());
}

int DPreset::nChildren(const TIAddr &address, const QString &tag) const
{
    return itemForAddress(address)->childCountByXmlTag(tag);
}

void DPreset::setNChildren(const TIAddr &address, const QString &tag, int count)
{
    m_description->resizeChildArray(this, address, tag, count);
}

bool DPreset::hasAddress(const TIAddr &address) const
{
    if (address.isEmpty())
        return false;
    const QString &first = address.firstTag();
    if (first == u"context")
        return m_context && m_context->hasAddress(address);
    if (first == u"matrix")
        return m_description->hasRoutingMatrix() && m_routingMatrix->hasAddress(address);
    return itemForAddressOrNull(address) != nullptr;
}

QVariant DPreset::readValue(const TIAddr &address) const
{
    const QString &first = address.firstTag();
    if (first == u"context")
        return m_context ? m_context->readValue(address) : QVariant();
    if (first == u"matrix")
        return m_routingMatrix->readValue(address);
    return itemForAddress(address)->value();
}

bool DPreset::writeValue(const TIAddr &address, const QVariant &value, bool clean)
{
    QVariant v = value;
    const TreeItemDescription *type = clean ? itemDescriptionByTag(address.lastTag()) : nullptr;
    if (type && !type->isEnumeration()) {
        v = type->cleanData(v);
        if (type->valueType() == QMetaType::Double) {
            const auto [low, high] = deviceSpecRange(address);
            // Upper bound first: the lower one wins when the two cross.
            v = QVariant(std::max(std::min(high, v.toDouble()), low));
        } else if (type->valueType() == QMetaType::QString) {
            const double maximum = type->maximum();
            if (maximum >= 0 && maximum <= std::numeric_limits<int>::max()) {
                const QString text = v.toString();
                qsizetype length = static_cast<qsizetype>(maximum);
                // Half a surrogate pair would make the text illegal.
                if (length > 0 && length < text.size() && text.at(length - 1).isHighSurrogate()
                    && text.at(length).isLowSurrogate())
                    --length;
                v = QVariant(text.left(length));
            }
        }
    }
    return m_description->writeValue(this, address, v);
}

bool DPreset::writeValuesRaw(const TIBAddr &patterns, const QVariant &value)
{
    bool changed = false;
    const QList<TreeItem *> items = itemsForAddress(patterns);
    for (TreeItem *item : items)
        changed = item->setData(value) || changed;
    return changed;
}

std::pair<double, double> DPreset::deviceSpecRange(const TIAddr &address) const
{
    std::pair<double, double> range = m_description->hardRangeForTag(address.lastTag());
    const AbstractModelLimitsRepo *modelConfig = m_description->modelConfig();
    if (modelConfig && m_context) {
        const DeviceSpecMini spec = m_context->deviceSpecMini();
        if (spec.vendorId != undefinedVendorId) {
            if (const auto limits = modelConfig->limits(m_presetTypeId, spec, address))
                range = {limits->lower, limits->upper};
        }
    }
    return range;
}

std::pair<double, double> DPreset::recommendedRange(const TIAddr &address) const
{
    return m_description->recommendedRange(this, address);
}

QList<PresetErrorReport> DPreset::errorReports() const
{
    return m_description->buildErrorReports(this);
}

void DPreset::onItemChanged(const QList<TreeItem *> &line)
{
    // line runs from the changed item up to the root, which adds no level.
    QList<TIAddr::Level> levels;
    levels.reserve(line.size() - 1);
    for (qsizetype i = line.size() - 2; i >= 0; --i)
        levels.append(TIAddr::Level{line.at(i)->xmlTag(), line.at(i)->position()});
    const TIAddr address(std::move(levels));
    emit valueChanged(address);
    const TIBAddr affected = m_description->affectedRanges(address);
    if (affected.isEmpty())
        return;
    const TIBAddr concrete = compileAddrs(affected);
    for (const TIAddr &a : concrete)
        emit recommendedRangeChanged(a);
}

void DPreset::onStructureChanged(TreeItem *parent,
                                 ChangeType changeType,
                                 const QString &tag,
                                 int position)
{
    emit structureChanged(parent->addressInPreset(), changeType, TIAddr{}.child(tag, position));
}

void DPreset::onRoutingItemChanged(int inpPos, int outPos)
{
    emit valueChanged(RoutingMatrix::addressForItem(inpPos, outPos));
}

} // namespace Lzk
