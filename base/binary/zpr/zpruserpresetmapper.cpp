#include "zpruserpresetmapper.h"

#include <base/binary/binaryerrors.h>
#include <base/binary/dspblockcodecs.h>
#include <base/binary/itemfields.h>
#include <base/core/logging.h>
#include <base/presettree/treeitemaddresshelper.h>

#include <algorithm>

namespace ZprBin {

using Lzk::DPreset;
using Lzk::TIAddr;
using Lzk::TreeItem;
using Lzk::Bin::exportField;
using Lzk::Bin::exportFlag;
using Lzk::Bin::importField;
using Lzk::Bin::importFlag;
namespace Helper = Lzk::TreeItemAddressHelper;

namespace {

constexpr quint32 fileVersion = 1;
// One band peak and one band RMS limiter per output.
constexpr int limitersPerOutput = 2;

// The base preset the user preset's context holds; null without one.
const DPreset *basePresetOf(const DPreset &preset)
{
    const TIAddr address{"context", "base-preset"};
    if (!preset.hasAddress(address))
        return nullptr;
    return qobject_cast<const DPreset *>(preset.readValue(address).value<QObject *>());
}

// The base filters marked special of user output `index`, each paired with the user filter
// of the same rank. Refuses a base output with more special filters than the user output has
// filters, which would leave a section without its user filter.
QList<std::pair<const TreeItem *, const TreeItem *>> specialFilterPairs(const DPreset &preset,
                                                                        int index)
{
    QList<std::pair<const TreeItem *, const TreeItem *>> pairs;
    const DPreset *base = basePresetOf(preset);
    if (!base)
        return pairs;
    const TreeItem *baseOutput = base->itemForAddressOrNull(Helper::out(index));
    if (!baseOutput)
        throw Lzk::TreeExportFailure(
            QStringLiteral("The base preset has no output %1").arg(index + 1));
    const QList<TreeItem *> userFilters
        = preset.itemForAddress(Helper::out(index))->childrenByXmlTag(u"filter");
    for (const TreeItem *baseFilter : baseOutput->childrenByXmlTag(u"filter")) {
        if (!baseFilter->childValueOr<bool>(u"is-special", false))
            continue;
        if (pairs.size() >= userFilters.size())
            throw Lzk::TreeExportFailure(
                QStringLiteral("Output %1 of the base preset has more special filters than the "
                               "user preset's output has filters (%2)")
                    .arg(index + 1)
                    .arg(userFilters.size()));
        pairs.append({userFilters.at(pairs.size()), baseFilter});
    }
    return pairs;
}

int baseSectionCount(const TreeItem &baseFilter)
{
    return sectionCount(baseFilter.childData(u"max-order", 0).toInt());
}

} // namespace

UserPresetBinaryFileMapper::UserPresetBinaryFileMapper(const Lzk::PresetDescription *description)
    : BinaryMapperBase(description)
{}

AddressSchemer UserPresetBinaryFileMapper::schemerForPreset(const DPreset &preset) const
{
    const int nInputs = Helper::nInputs(&preset);
    const int nOutputs = Helper::nOutputs(&preset);
    const int nHardware = preset.nChildren(TIAddr{"device"}, QStringLiteral("hardwareoutput"));
    const int nIB
        = presetDescription()->nMaxChildren(QStringLiteral("input"), QStringLiteral("eq"));
    for (int i = 0; i < nInputs; ++i) {
        refuseOverflow(preset.itemForAddress(Helper::in(i))->childCountByXmlTag(u"eq"),
                       nIB,
                       QStringLiteral("Input %1 EQs").arg(i + 1));
    }
    for (int o = 0; o < nOutputs; ++o) {
        int biquads = preset.itemForAddress(Helper::out(o))->childCountByXmlTag(u"eq");
        for (const auto &[userFilter, baseFilter] : specialFilterPairs(preset, o))
            biquads += baseSectionCount(*baseFilter);
        refuseOverflow(biquads,
                       biquadsPerOutput,
                       QStringLiteral("Output %1 EQs and special filter sections").arg(o + 1));
    }
    refuseOverflow(std::max({nInputs, nOutputs, nHardware}), 255, QStringLiteral("Channels"));
    return AddressSchemer(presetDescription(),
                          quint8(nInputs),
                          quint8(nOutputs),
                          quint8(nHardware),
                          QList<quint16>(nOutputs, 0));
}

std::unique_ptr<DPreset> UserPresetBinaryFileMapper::createDevicePreset() const
{
    return std::make_unique<DPreset>(presetDescription());
}

void UserPresetBinaryFileMapper::mapPresetToFile(const DPreset &preset, File &file) const
{
    const TreeItem *deviceItem = preset.deviceItem();
    DeviceBlock device = file.deviceBlock();
    device.setName(Helper::readPresetName(&preset));

    Lzk::FileBlock header = file.fileBlock();
    header.setPresetTypeId(preset.presetTypeId());
    header.setFileVersion(fileVersion);
    header.setBasePresetIdx(exportField<quint8>(*deviceItem->child(u"base", 0), u"preset-idx"));
    writeStereoLinks(preset, device);

    int outputIndex = 0;
    int inputIndex = 0;
    const int nIB
        = presetDescription()->nMaxChildren(QStringLiteral("input"), QStringLiteral("eq"));
    for (const TreeItem *child : deviceItem->children()) {
        const QString &tag = child->xmlTag();
        if (tag == u"output") {
            OutputBlock block = device.output(outputIndex);
            writeZprOutput(preset, Helper::out(outputIndex), block);
            ++outputIndex;
        } else if (tag == u"input") {
            InputBlock block = device.input(inputIndex++);
            writeInput(*child, block, nIB);
        }
    }
    header.setFileValid();
}

void UserPresetBinaryFileMapper::writeZprOutput(const DPreset &preset,
                                                const TIAddr &address,
                                                OutputBlock &block) const
{
    const TreeItem &output = *preset.itemForAddress(address);
    if (output.hasChild(u"peaklimiter") && output.hasChild(u"rmslimiter")) {
        block.setLimiterConfigurable(true);
        if (output.hasChild(u"maxw"))
            block.setIsUserAmp(true);
    }
    const int nFilters
        = presetDescription()->nMaxChildren(QStringLiteral("output"), QStringLiteral("filter"));
    int biquadIndex = 0;
    int filterIndex = 0;
    for (const TreeItem *child : output.children()) {
        const QString &tag = child->xmlTag();
        if (tag == u"eq") {
            Lzk::tBiquad biquad = outputBiquad(block, biquadIndex);
            Lzk::Bin::writeEQ(*child, biquad);
            block.setBiquad(biquadIndex++, biquad);
        } else if (tag == u"filter") {
            refuseOverflow(filterIndex + 1, nFilters, QStringLiteral("Filters"));
            Lzk::tFilter record = block.filter(filterIndex);
            Lzk::Bin::writeFilter(*child, record);
            block.setFilter(filterIndex++, record);
        } else if (tag == u"active") {
            block.setActive(exportFlag(output, tag));
        } else if (writeOutputField(output, tag, block)) {
            continue;
        } else if (tag == u"peaklimiter") {
            BandPeaklimiterBlock limiter = block.bandPeaklimiter(0);
            limiter.setPowerthreshold(exportField<quint16>(*child, u"powerthreshold"));
            limiter.setActive(exportFlag(*child, u"active"));
        } else if (tag == u"rmslimiter") {
            BandRmslimiterBlock limiter = block.bandRmslimiter(0);
            limiter.setTimeconstant(exportField<quint16>(*child, u"timeconstant"));
            limiter.setReleaseRate(exportField<quint16>(*child, u"release-rate"));
            limiter.setPowerthreshold(exportField<quint16>(*child, u"powerthreshold"));
            limiter.setActive(exportFlag(*child, u"active"));
        } else {
            logIgnored(tag, "output");
        }
    }
    for (const auto &[userFilter, baseFilter] : specialFilterPairs(preset, address.lastIndex()))
        biquadIndex += writeFilterBiquads(*userFilter, *baseFilter, block, biquadIndex);
}

int UserPresetBinaryFileMapper::writeFilterBiquads(const TreeItem &userFilter,
                                                   const TreeItem &baseFilter,
                                                   OutputBlock &block,
                                                   int first) const
{
    const int count = baseSectionCount(baseFilter);
    const Lzk::PresetDescription *d = presetDescription();
    writeFilterSections(userFilter,
                        userFilter.childValueOr<bool>(u"active", false),
                        count,
                        0,
                        *d->itemDescriptionByXmlTag(QStringLiteral("frequency")),
                        *d->itemDescriptionByXmlTag(QStringLiteral("quality")),
                        block,
                        first);
    return count;
}

void UserPresetBinaryFileMapper::mapFileToPreset(DPreset &preset, const File &file) const
{
    const Lzk::FileBlock header = file.fileBlock();
    const DeviceBlock device = file.deviceBlock();
    if (header.nBiquadsOutput() > biquadsPerOutput)
        throw Lzk::TreeImportFailure(QStringLiteral("Unsupported number of biquads per output: %1")
                                         .arg(header.nBiquadsOutput()));

    TreeItem *deviceItem = preset.deviceItem();
    preset.setPresetTypeId(header.presetTypeId());
    deviceItem->setChildData(u"name", device.name());
    importField(*deviceItem->child(u"base", 0), u"preset-idx", header.basePresetIdx());

    const int nInputs = header.nInputs();
    readStereoLinks(preset, device, nInputs);
    preset.setNChildren(TIAddr{"device"}, QStringLiteral("input"), nInputs);
    for (int i = 0; i < nInputs; ++i) {
        TreeItem &item = *deviceItem->child(u"input", i);
        readInput(item, device.input(i), header.nBiquadsInput());
    }

    const int nOutputs = header.nOutputs();
    preset.setNChildren(TIAddr{"device"}, QStringLiteral("output"), nOutputs);
    const int nFilters
        = presetDescription()->nMaxChildren(QStringLiteral("output"), QStringLiteral("filter"));
    for (int o = 0; o < nOutputs; ++o) {
        TreeItem &item = *deviceItem->child(u"output", o);
        const OutputBlock block = device.output(o);
        importField(item, u"post-fir-delay", block.postFirDelay());
        importField(item, u"gain", block.gain());
        importFlag(item, u"mute", block.isMute());
        importFlag(item, u"phase-inversion", block.isPhaseInversion());
        importFlag(item, u"active", block.isActive());
        readOutputEqs(header.nBiquadsOutput(), block, item);
        readOutputFilters(nFilters, block, item);

        const int nLimiters = header.nLimiterOutput();
        if (nLimiters == limitersPerOutput) {
            if (!block.isLimiterConfigurable())
                continue;
            const BandPeaklimiterBlock peak = block.bandPeaklimiter(0);
            const BandRmslimiterBlock rms = block.bandRmslimiter(0);
            item.createChild(u"extgain")->setDataFromBinaryImported(block.extgain());
            item.createChild(u"maxw")->setDataFromBinaryImported(block.maxw());
            item.createChild(u"impedance")->setDataFromBinaryImported(block.impedance());
            TreeItem &peakItem = *item.createChild(u"peaklimiter");
            importField(peakItem, u"powerthreshold", peak.powerthreshold());
            importFlag(peakItem, u"active", peak.isActive());
            TreeItem &rmsItem = *item.createChild(u"rmslimiter");
            importField(rmsItem, u"timeconstant", rms.timeconstant());
            importField(rmsItem, u"release-rate", rms.releaseRate());
            importField(rmsItem, u"powerthreshold", rms.powerthreshold());
            importFlag(rmsItem, u"active", rms.isActive());
        } else if (nLimiters != 0) {
            throw Lzk::TreeImportFailure(
                QStringLiteral("Unsupported number of limiters in User Preset: %1").arg(nLimiters));
        }
    }
}

} // namespace ZprBin
