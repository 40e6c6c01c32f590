#include "pup.h"
#include "userpresetcontext.h"

#include <base/presettree/dpreset.h>
#include <base/presettree/presettreeutils.h>
#include <base/presettree/treeitem.h>
#include <base/presettree/treeitemaddresshelper.h>
#include <domain/core/logging.h>

#include <QCoreApplication>
#include <QDateTime>

namespace Lzl::Pup {

namespace {

using Lzk::TIAddr;
using Lzk::TIBAddr;
using Lzk::TreeItem;

bool isSpecial(const TreeItem *item)
{
    return item->child(u"is-special", 0)->value().toBool();
}

void copyTags(const TreeItem *source, TreeItem *target, const QStringList &tags)
{
    for (const QString &tag : tags)
        Lzk::copyChildValue(source, target, tag);
}

// The k-th special base item of the tag in a channel belongs to the k-th user item.
void restoreSpecialItems(Lzk::DPreset *userPreset,
                         const Lzk::DPreset *basePreset,
                         const TIAddr &channel,
                         const QString &tag)
{
    const TreeItem *baseChannel = basePreset->itemForAddress(channel);
    TreeItem *userChannel = userPreset->itemForAddress(channel);
    const QStringList &tags = tag == u"eq" ? Lzk::EqTags : Lzk::FilterTags;
    int k = 0;
    for (const TreeItem *baseItem : baseChannel->childrenByXmlTag(tag)) {
        if (!isSpecial(baseItem))
            continue;
        copyTags(baseItem, userChannel->child(tag, k), tags);
        ++k;
    }
    const int userCount = userChannel->childCountByXmlTag(tag);
    if (userCount != k)
        throw UserPresetError(
            QStringLiteral("UP has %1 filters, %2 expected").arg(userCount).arg(k));
}

void restoreLimiters(const TreeItem *baseOutput, TreeItem *userOutput)
{
    copyTags(baseOutput, userOutput, outputLoadTags());
    copyTags(baseOutput->child(u"band-rmslimiter", 0),
             userOutput->child(u"rmslimiter", 0),
             rmsLimiterTags());
    copyTags(baseOutput->child(u"band-peaklimiter", 0),
             userOutput->child(u"peaklimiter", 0),
             peakLimiterTags());
}

// The k-th user item of the tag in a channel goes to the k-th special base item.
void applySpecialItems(const Lzk::DPreset *userPreset,
                       Lzk::DPreset *basePreset,
                       const TIAddr &channel,
                       const QString &tag)
{
    const TreeItem *userChannel = userPreset->itemForAddress(channel);
    TreeItem *baseChannel = basePreset->itemForAddress(channel);
    const QStringList &tags = tag == u"eq" ? Lzk::EqTags : Lzk::FilterTags;
    const int userCount = userChannel->childCountByXmlTag(tag);
    int k = 0;
    for (TreeItem *baseItem : baseChannel->childrenByXmlTag(tag)) {
        if (!isSpecial(baseItem))
            continue;
        if (k >= userCount)
            break;
        copyTags(userChannel->child(tag, k), baseItem, tags);
        ++k;
    }
    if (userCount != k)
        throw UserPresetError(
            QStringLiteral("UP has %1 filters, %2 expected").arg(userCount).arg(k));
}

void applyLimiters(const TreeItem *userOutput, TreeItem *baseOutput)
{
    copyTags(userOutput, baseOutput, outputLoadTags());
    copyTags(userOutput->child(u"rmslimiter", 0),
             baseOutput->child(u"band-rmslimiter", 0),
             rmsLimiterTags());
    copyTags(userOutput->child(u"peaklimiter", 0),
             baseOutput->child(u"band-peaklimiter", 0),
             peakLimiterTags());
}

const Lzk::DPreset *basePresetOf(const Lzk::DPreset *userPreset)
{
    const TIAddr address = UserPresetContext::basePresetAddr();
    if (!userPreset->hasAddress(address))
        return nullptr;
    return qobject_cast<const Lzk::DPreset *>(userPreset->readValue(address).value<QObject *>());
}

} // namespace

UserPresetError::UserPresetError(const QString &message)
    : Lzk::Exception(message)
{}

void restoreDefaultValues(Lzk::DPreset *userPreset, const Lzk::DPreset *basePreset)
{
    using Lzk::TreeItemAddressHelper::nInputs;
    using Lzk::TreeItemAddressHelper::nOutputs;
    if (nInputs(userPreset) != nInputs(basePreset) || nOutputs(userPreset) != nOutputs(basePreset))
        throw UserPresetError(
            QStringLiteral("restoreDefaultValues failed due to preset structure mismatch"));

    qCDebug(lcDomainUserPresets) << "Restore default values on"
                                 << Lzk::TreeItemAddressHelper::readPresetName(userPreset) << "from"
                                 << Lzk::TreeItemAddressHelper::readPresetName(basePreset);
    userPreset->writeValuesRaw(TIBAddr{"device", "stereo-link", TIBAddr::Wildcard()}, false);
    Lzk::TreeItemAddressHelper::copyValuesB(basePreset, userPreset, userValueAddrs());

    const QList<TreeItem *> channels = userPreset->itemsForAddress(channelAddrs());
    for (const TreeItem *channel : channels) {
        const TIAddr address = userPreset->addressForItem(channel);
        restoreSpecialItems(userPreset, basePreset, address, QStringLiteral("eq"));
        restoreSpecialItems(userPreset, basePreset, address, QStringLiteral("filter"));
        if (address.lastTag() != u"output")
            continue;
        const TreeItem *baseOutput = basePreset->itemForAddress(address);
        if (baseOutput->child(u"limiter-configurable", 0)->value().toBool())
            restoreLimiters(baseOutput, userPreset->itemForAddress(address));
    }
}

void applyToBasePreset(const Lzk::DPreset *userPreset, Lzk::DPreset *basePreset)
{
    using Lzk::TreeItemAddressHelper::nInputs;
    using Lzk::TreeItemAddressHelper::nOutputs;
    if (nInputs(userPreset) != nInputs(basePreset) || nOutputs(userPreset) != nOutputs(basePreset))
        throw UserPresetError(
            QStringLiteral("applyToBasePreset failed due to preset structure mismatch"));

    Lzk::TreeItemAddressHelper::copyValuesB(userPreset, basePreset, userValueAddrs());
    const QList<TreeItem *> channels = basePreset->itemsForAddress(channelAddrs());
    for (const TreeItem *channel : channels) {
        const TIAddr address = basePreset->addressForItem(channel);
        applySpecialItems(userPreset, basePreset, address, QStringLiteral("eq"));
        applySpecialItems(userPreset, basePreset, address, QStringLiteral("filter"));
        if (address.lastTag() != u"output")
            continue;
        TreeItem *baseOutput = basePreset->itemForAddress(address);
        if (baseOutput->child(u"limiter-configurable", 0)->value().toBool())
            applyLimiters(userPreset->itemForAddress(address), baseOutput);
    }
}

QList<int> biquadIndicesForFilter(const Lzk::DPreset *userPreset, const TIAddr &filter)
{
    const TIAddr channel = filter.parent();
    const int wanted = filter.lastIndex();
    const Lzk::DPreset *base = basePresetOf(userPreset);
    if (!base)
        return {};
    const TreeItem *baseChannel = base->itemForAddressOrNull(channel);
    if (!baseChannel)
        return {};
    // The channel's EQ bands take the first slots; each special filter then keeps the slots of
    // its maximum order, so slots do not move when the user changes an order.
    int first = userPreset->nChildren(channel, QStringLiteral("eq"));
    int k = 0;
    for (const TreeItem *item : baseChannel->childrenByXmlTag(u"filter")) {
        if (!item->childValueOr<bool>(u"is-special", false))
            continue;
        const int sections = (item->childValueOr<int>(u"max-order", 0) + 1) / 2;
        if (k == wanted) {
            QList<int> indices;
            for (int i = 0; i < sections; ++i)
                indices.append(first + i);
            return indices;
        }
        first += sections;
        ++k;
    }
    return {};
}

QString dateTimeBasedPresetNamingSuggestion()
{
    return dateTimeBasedPresetNamingSuggestion(QDateTime::currentDateTime());
}

QString dateTimeBasedPresetNamingSuggestion(const QDateTime &when)
{
    return QCoreApplication::translate("Lzk::DPreset", "Preset %1")
        .arg(when.toString(QStringLiteral("yy-MM-dd HH:mm")));
}

} // namespace Lzl::Pup
