#include "livemodecommands.h"

#include <base/device/devicedata.h>
#include <base/device/idtables.h>
#include <base/presetdsp/filteritems.h>
#include <base/presetdsp/presetfilters.h>
#include <base/presettree/dpreset.h>
#include <base/presettree/presetdescription.h>
#include <base/presettree/treeitemaddresshelper.h>
#include <base/presettree/treeitemdescription.h>
#include <base/presettree/treeitemerror.h>
#include <domain/capabilities/deviceconfighelper.h>
#include <domain/core/logging.h>
#include <domain/userpresets/pup.h>
#include <domain/userpresets/userpresetcontext.h>

#include <QSet>

namespace Lzl {

namespace {

using Lzk::LiveCmd;
using Lzk::LiveCmdGroup;
using Lzk::TIAddr;

// Tags a live value address may hold below its root, on devices other than Amp2.
const QSet<QString> &liveModeTags()
{
    static const QSet<QString> tags{
        QStringLiteral("input"),
        QStringLiteral("output"),
        QStringLiteral("eq"),
        QStringLiteral("filter"),
        QStringLiteral("gain"),
        QStringLiteral("eqtype"),
        QStringLiteral("frequency"),
        QStringLiteral("quality"),
        QStringLiteral("active"),
        QStringLiteral("mute"),
        QStringLiteral("delay"),
        QStringLiteral("post-fir-delay"),
        QStringLiteral("phase-inversion"),
        QStringLiteral("characteristic"),
        QStringLiteral("order"),
        QStringLiteral("stereo-link"),
    };
    return tags;
}

// The same for the Amp2 global preset.
const QSet<QString> &liveModeTagsAmp2()
{
    static const QSet<QString> tags{
        QStringLiteral("input"),
        QStringLiteral("output"),
        QStringLiteral("eq"),
        QStringLiteral("gain"),
        QStringLiteral("eqtype"),
        QStringLiteral("frequency"),
        QStringLiteral("quality"),
        QStringLiteral("active"),
        QStringLiteral("mute"),
        QStringLiteral("delay192"),
        QStringLiteral("bypass-delay"),
        QStringLiteral("bypass-eq"),
        QStringLiteral("phase-inversion"),
        QStringLiteral("colour"),
        QStringLiteral("name"),
    };
    return tags;
}

constexpr double filterDesignSampleRateHz = 48000.0;

bool isAmp2Device(const Lzk::DeviceData &device)
{
    return DeviceConfigHelper::zudPresetIdByDeviceId(device.typeId()) == Lzk::PresetTypes::DaGlobal;
}

bool isText(const LiveCmd &cmd)
{
    return (cmd.first.controlFlags & Lzk::tV2LiveCommandMsg::textPayloadBit) != 0;
}

// The filter item of an address inside a filter: up to and including its last "filter" step.
TIAddr filterAddressOf(const TIAddr &address)
{
    for (qsizetype i = address.size() - 1; i >= 0; --i) {
        if (address.tag(i) == u"filter")
            return address.upToLevel(i + 1);
    }
    return address;
}

// Sections of the active filter; none when the filter's settings admit no design, so the
// device gets the filter's slots switched off rather than stale sections.
std::vector<Lzk::BiquadParam> designedSections(const Lzk::DPreset *preset, const TIAddr &filter)
{
    std::vector<Lzk::BiquadParam> sections;
    QString failure;
    try {
        const std::unique_ptr<Lzk::IirFilter> designed = Lzk::buildFilterFromFilterItem(
            preset->itemForAddress(filter), filterDesignSampleRateHz);
        for (const auto &section : designed->sections())
            sections.push_back(section->param());
        return sections;
    } catch (const std::exception &e) {
        failure = QString::fromLocal8Bit(e.what());
    } catch (const char *e) {
        failure = QString::fromLatin1(e);
    }
    qCWarning(lcDomainUserPresets)
        << "Filter at" << filter.toString() << "cannot be designed, its slots go off:" << failure;
    return {};
}

void appendFilterCommands(LiveCmdGroup &group, const Lzk::DPreset *preset, const TIAddr &address)
{
    const Lzk::PresetDescription *description = preset->presetDescription();
    const TIAddr filter = filterAddressOf(address);
    const TIAddr channel = filter.parent();
    const QList<int> slotIndices = Pup::biquadIndicesForFilter(preset, filter);
    const bool active = preset->readValue(filter.child(QStringLiteral("active"), 0)).toBool();

    if (!active) {
        for (const int slot : slotIndices)
            group.append(
                Lzk::buildV2LiveCmdFromValue(TIAddr{channel, "eq", slot, "active"}, 0, false));
        return;
    }

    const std::vector<Lzk::BiquadParam> sections = designedSections(preset, filter);
    for (qsizetype i = 0; i < slotIndices.size(); ++i) {
        const TIAddr eq{channel, "eq", slotIndices.at(i)};
        const bool used = size_t(i) < sections.size();
        if (used) {
            const Lzk::BiquadParam &p = sections.at(size_t(i));
            const int type = int(p.type);
            group.append(Lzk::buildV2LiveCmdFromValue(TIAddr{eq, "eqtype"}, quint32(type), true));
            group.append(
                buildV2LiveCmdFromVariant(description, TIAddr{eq, "frequency"}, p.freq, true));
            // First-order sections have no quality.
            if (p.type != Lzk::Eqtype::LowPass6 && p.type != Lzk::Eqtype::HighPass6)
                group.append(
                    buildV2LiveCmdFromVariant(description, TIAddr{eq, "quality"}, p.q, true));
        }
        group.append(buildV2LiveCmdFromVariant(description, TIAddr{eq, "active"}, used, false));
    }
}

// The device runs an output's delay as the base preset's pre-FIR delay plus the user's
// post-FIR delay, so the sum goes first.
void prependOutputDelay(LiveCmdGroup &group, const Lzk::DPreset *preset, const TIAddr &address)
{
    const int output = address.positionOf(u"output");
    const TIAddr baseDelay{
        "context", UserPresetContext::BasePreset, "device", "output", output, "pre-fir-delay"};
    const double preFir = Lzk::readValueOr<double>(preset, baseDelay, 0.0);
    const double postFir = Lzk::readValueOr<double>(preset, address, 0.0);
    const TIAddr delay = address.parent().child(QStringLiteral("delay"), 0);
    group.prepend(
        buildV2LiveCmdFromVariant(preset->presetDescription(), delay, preFir + postFir, false));
}

} // namespace

bool isLiveModeRelevantV(const TIAddr &address, const Lzk::DeviceData &device)
{
    if (address.isEmpty())
        return false;
    const bool amp2 = isAmp2Device(device);
    const QSet<QString> &tags = amp2 ? liveModeTagsAmp2() : liveModeTags();
    for (qsizetype i = 1; i < address.size(); ++i) {
        if (!tags.contains(address.tag(i)))
            return false;
    }
    if (amp2 || DeviceConfigHelper::hasLiveModeStereoLinkCmd(device))
        return true;
    return address.lastTag() != u"stereo-link";
}

bool isLiveModeRelevantS(const TIAddr &parent,
                         Lzk::ChangeType changeType,
                         const TIAddr &relative,
                         const Lzk::DeviceData &device)
{
    return !parent.isEmpty()
           && (changeType == Lzk::ChangeType::Add || changeType == Lzk::ChangeType::Remove)
           && isAmp2Device(device) && !relative.isEmpty() && relative.lastTag() == u"eq";
}

std::pair<LiveCmdGroup, bool>
buildLiveModeCmdGroupV(const TIAddr &address, const Lzk::DPreset *preset, bool mayDelayRecompute)
{
    const LiveCmd own = Lzk::buildV2LiveCmd(address, preset, mayDelayRecompute);
    LiveCmdGroup group{own};
    if (preset->presetTypeId() == Lzk::PresetTypes::ZprUser) {
        if (address.contains(u"filter"))
            appendFilterCommands(group, preset, address);
        else if (address.lastTag() == u"post-fir-delay")
            prependOutputDelay(group, preset, address);
    }
    const bool standalone = group.size() >= 2 || isText(own);
    return {group, standalone};
}

LiveCmdGroup buildLiveModeCmdGroupS(const TIAddr &parent,
                                    Lzk::ChangeType changeType,
                                    const TIAddr &relative,
                                    const Lzk::DPreset *preset)
{
    const TIAddr band = parent.descendant(relative);
    if (changeType == Lzk::ChangeType::Remove)
        return {Lzk::buildV2LiveCmdFromValue(band, 0, false)};
    if (changeType != Lzk::ChangeType::Add)
        return {};

    const Lzk::PresetDescription *description = preset->presetDescription();
    const auto [p, active] = Lzk::toBiquadParamExt(preset->itemForAddress(band));
    return {
        Lzk::buildV2LiveCmdFromValue(band, 1, true),
        Lzk::buildV2LiveCmdFromValue(TIAddr{band, "eqtype"}, quint32(int(p.type)), true),
        buildV2LiveCmdFromVariant(description, TIAddr{band, "frequency"}, p.freq, true),
        buildV2LiveCmdFromVariant(description, TIAddr{band, "quality"}, p.q, true),
        buildV2LiveCmdFromVariant(description, TIAddr{band, "gain"}, p.gain, true),
        buildV2LiveCmdFromVariant(description, TIAddr{band, "active"}, active, false),
    };
}

LiveCmd buildV2LiveCmdFromVariant(const Lzk::PresetDescription *description,
                                  const TIAddr &address,
                                  const QVariant &value,
                                  bool delayRecompute)
{
    const Lzk::TreeItemDescription *item = description->itemDescriptionByXmlTag(address.lastTag());
    if (!item)
        throw Lzk::IllegalItemData(value, address.lastTag());
    return Lzk::buildV2LiveCmdFromValue(
        address, quint32(item->binaryValueFromVariant(value)), delayRecompute);
}

} // namespace Lzl
