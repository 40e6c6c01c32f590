#include "daxovermapper.h"

#include <base/binary/binaryerrors.h>
#include <base/binary/dspblockcodecs.h>
#include <base/binary/itemfields.h>
#include <base/binary/textfields.h>
#include <base/core/logging.h>
#include <base/presetdsp/presetfilters.h>
#include <base/presettree/dpreset.h>
#include <base/presettree/tiaddr.h>
#include <base/presettree/treeitem.h>
#include <base/presettree/treeitemdescription.h>

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace DAXoverBin {

using Lzk::TreeExportFailure;
using Lzk::TreeItem;
using namespace Lzk::Bin;

namespace {

// The speaker metadata texts in record order, with their fields.
struct MetaText
{
    const char16_t *tag;
    std::array<char, 16> Lzk::tSpeakerMeta::*shortField;
    std::array<char, 24> Lzk::tSpeakerMeta::*longField;
};

const MetaText metaTexts[] = {
    {u"product-line-id", &Lzk::tSpeakerMeta::productLineId, nullptr},
    {u"product-line-name", nullptr, &Lzk::tSpeakerMeta::productLineName},
    {u"speaker-component-id", &Lzk::tSpeakerMeta::speakerComponentId, nullptr},
    {u"speaker-component-name", nullptr, &Lzk::tSpeakerMeta::speakerComponentName},
    {u"preset-id", &Lzk::tSpeakerMeta::presetId, nullptr},
    {u"preset-display-name", nullptr, &Lzk::tSpeakerMeta::presetDisplayName},
};

// Output children that have no place in the image.
bool isUnmapped(QStringView tag)
{
    for (const char16_t *unmapped : {u"pre-fir-delay",
                                     u"post-fir-delay",
                                     u"measurement-id",
                                     u"extgain",
                                     u"limiter-type",
                                     u"crossover-fir",
                                     u"is-eq-pre-fir"}) {
        if (tag == unmapped)
            return true;
    }
    return false;
}

bool isActive(const TreeItem &item)
{
    return item.childData(u"active", 0).toBool();
}

// Biquad usedSlots an active filter takes: one per second-order section.
int filterSlots(const TreeItem &filter)
{
    if (!isActive(filter))
        return 0;
    const int order = filter.childData(u"order", 0).toInt();
    return order > 0 ? (order + 1) / 2 : 0;
}

int childCount(const TreeItem &item, QStringView tag)
{
    return item.childCountByXmlTag(tag);
}

void refuseAbove(int count, int limit, const char *what)
{
    if (count > limit)
        throw TreeExportFailure(QStringLiteral("Max number of %1 (%2) exceeded: %3")
                                    .arg(QLatin1StringView(what))
                                    .arg(limit)
                                    .arg(count));
}

std::unique_ptr<Lzk::IirFilter> designFilter(const TreeItem &filter, double samplerateHz)
{
    const auto refuse = [&](const QString &reason) {
        return TreeExportFailure(QStringLiteral("Filter at %1 cannot be designed: %2")
                                     .arg(filter.addressInPreset().toString(), reason));
    };
    try {
        return Lzk::buildFilterFromFilterItem(&filter, samplerateHz);
    } catch (const Lzk::Exception &) {
        throw;
    } catch (const std::exception &e) {
        throw refuse(QString::fromUtf8(e.what()));
    } catch (const char *e) {
        throw refuse(QString::fromUtf8(e));
    }
}

// A section value on the grid of the item type it is written as, clamped to the field.
quint32 sectionField(const Lzk::TreeItemDescription *description,
                     double value,
                     int bits,
                     const TreeItem &filter)
{
    const qint64 binary = description->binaryValueFromVariant(QVariant(value));
    const qint64 top = (qint64(1) << bits) - 1;
    if (binary >= 0 && binary <= top)
        return quint32(binary);
    const qint64 clamped = binary < 0 ? 0 : top;
    qCWarning(lcBinary).noquote()
        << QStringLiteral("Section %1 %2 of filter at %3 clamped to %4 to fit into %5 bits")
               .arg(description->xmlTag())
               .arg(value)
               .arg(filter.addressInPreset().toString())
               .arg(clamped)
               .arg(bits);
    return quint32(clamped);
}

void writeEqs(const TreeItem &parent, const std::function<char *(int)> &slot)
{
    const QList<TreeItem *> eqs = parent.childrenByXmlTag(u"eq");
    for (int k = 0; k < eqs.size(); ++k) {
        Lzk::tBiquad record{};
        writeEQ(*eqs.at(k), record);
        Lzk::storeRecord(slot(k), record);
    }
}

// Appends one "eq" child per slot below n whose flags pass the test.
void readEqs(TreeItem &parent,
             int n,
             quint16 minimumFlags,
             const std::function<const char *(int)> &slot)
{
    for (int k = 0; k < n; ++k) {
        const auto record = Lzk::loadRecord<Lzk::tBiquad>(slot(k));
        if (record.flags >= minimumFlags)
            readEQ(*parent.createChild(u"eq"), record);
    }
}

} // namespace

PresetBinaryFileMapper::PresetBinaryFileMapper(const Lzk::PresetDescription *description)
    : BinaryMapperBase(description)
{}

AddressSchemer PresetBinaryFileMapper::schemerForPreset(const Lzk::DPreset &preset) const
{
    QList<quint16> firLengths;
    for (const TreeItem *output : preset.deviceItem()->childrenByXmlTag(u"output")) {
        const qsizetype length = output->child(u"fir", 0)->value().value<QList<float>>().size();
        if (length > AddressSchemer::maxCompleteFirLength)
            throw TreeExportFailure(QStringLiteral("FIR of output %1 exceeds %2 coefficients: %3")
                                        .arg(firLengths.size())
                                        .arg(AddressSchemer::maxCompleteFirLength)
                                        .arg(length));
        checkOutputFits(*output);
        firLengths.append(quint16(length));
    }
    return AddressSchemer(*presetDescription(), firLengths);
}

void PresetBinaryFileMapper::checkOutputFits(const TreeItem &output) const
{
    const Lzk::PresetDescription &d = *presetDescription();
    int usedSlots = childCount(output, u"eq");
    for (const TreeItem *filter : output.childrenByXmlTag(u"filter"))
        usedSlots += filterSlots(*filter);
    // The message is the one every family with a fixed biquad area gives.
    if (usedSlots > AddressSchemer::biquadsPerOutput)
        throw TreeExportFailure(QStringLiteral("Max number of biquads per output (%1) exceeded: %2")
                                    .arg(AddressSchemer::biquadsPerOutput)
                                    .arg(usedSlots));
    refuseAbove(childCount(output, u"filter"),
                d.nMaxChildren(QStringLiteral("output"), QStringLiteral("filter")),
                "filters per output");
    refuseAbove(childCount(output, u"band-peaklimiter"),
                d.nMaxChildren(QStringLiteral("output"), QStringLiteral("band-peaklimiter")),
                "peak band limiters per output");
    refuseAbove(childCount(output, u"band-rmslimiter"),
                d.nMaxChildren(QStringLiteral("output"), QStringLiteral("band-rmslimiter")),
                "RMS band limiters per output");
    for (const char16_t *tag : {u"band-peaklimiter", u"band-rmslimiter"}) {
        for (const TreeItem *limiter : output.childrenByXmlTag(tag))
            refuseAbove(childCount(*limiter, u"eq"),
                        AddressSchemer::biquadsPerBandLimiter,
                        "biquads per band limiter");
    }
}

std::unique_ptr<Lzk::DPreset> PresetBinaryFileMapper::createDevicePreset() const
{
    return std::make_unique<Lzk::DPreset>(presetDescription());
}

void PresetBinaryFileMapper::mapPresetToFile(const Lzk::DPreset &preset, File &file) const
{
    const TreeItem &device = *preset.deviceItem();
    DeviceBlock deviceBlock = file.deviceBlock();
    deviceBlock.setName(device.childData(u"name", 0).toString());
    deviceBlock.setSamplerate(exportField<quint8>(device, u"samplerate"));
    deviceBlock.setAutoPreDelay(exportFlag(device, u"auto-pre-delay"));
    deviceBlock.setXoverType(exportField<quint16>(device, u"xover-type", 4));

    Lzk::FileBlock header = file.fileBlock();
    header.setPresetTypeId(preset.presetTypeId());
    header.setFileVersion(0);

    const TreeItem &meta = *device.child(u"speaker-meta", 0);
    char *rawMeta = deviceBlock.rawSpeakerMeta();
    auto metaRecord = Lzk::loadRecord<Lzk::tSpeakerMeta>(rawMeta);
    for (const MetaText &text : metaTexts) {
        const QString value = meta.childData(text.tag, 0).toString();
        if (text.shortField)
            writeTextField(metaRecord.*text.shortField, value, text.tag);
        else
            writeTextField(metaRecord.*text.longField, value, text.tag);
    }
    writeTextField(
        metaRecord.description, meta.childData(u"description", 0).toString(), u"description");
    metaRecord.nominalBandLowHz = quint16(itemFieldValue(*meta.child(u"nominal-band", 0), 16));
    metaRecord.nominalBandHighHz = quint16(itemFieldValue(*meta.child(u"nominal-band", 1), 16));
    Lzk::storeRecord(rawMeta, metaRecord);

    const double samplerateHz = Lzk::readSamplerate(&preset);
    const QList<TreeItem *> outputs = device.childrenByXmlTag(u"output");
    for (int i = 0; i < outputs.size(); ++i)
        writeOutput(*outputs.at(i), deviceBlock.output(i), samplerateHz);

    header.setFileValid();
}

void PresetBinaryFileMapper::writeOutput(const TreeItem &output,
                                         OutputBlock block,
                                         double samplerateHz) const
{
    const double impedanceOhm = output.childData(u"impedance", 0).toDouble();
    int nEqs = 0;
    int nFilters = 0;
    int nPeak = 0;
    int nRms = 0;
    for (const TreeItem *child : output.children()) {
        const QString &tag = child->xmlTag();
        const bool on = child->value().toBool();
        if (tag == u"eq") {
            Lzk::tBiquad record{};
            writeEQ(*child, record);
            Lzk::storeRecord(block.rawBiquad(nEqs++), record);
        } else if (tag == u"filter") {
            Lzk::tFilter record{};
            writeFilter(*child, record);
            Lzk::storeRecord(block.rawFilter(nFilters++), record);
        } else if (tag == u"fir") {
            // The preset keeps its plain coefficients; the image gets a scrambled copy.
            QList<float> coefficients = child->value().value<QList<float>>();
            if (!coefficients.isEmpty()) {
                Lzk::obfuscate(coefficients);
                block.setFir(coefficients);
                block.setCrcFir(block.computeFirCrc());
            }
        } else if (tag == u"gain") {
            block.setGain(quint16(itemFieldValue(*child, 16)));
        } else if (tag == u"delay") {
            block.setDelay(quint32(itemFieldValue(*child, 32)));
        } else if (tag == u"impedance") {
            block.setImpedance(quint16(itemFieldValue(*child, 16)));
        } else if (tag == u"fir-latency") {
            block.setFirLatency(quint16(itemFieldValue(*child, 16)));
        } else if (tag == u"mute") {
            block.setMute(on);
        } else if (tag == u"phase-inversion") {
            block.setPhaseInversion(on);
        } else if (tag == u"band-peaklimiter") {
            BandPeaklimiterBlock limiter = block.bandPeaklimiter(nPeak++);
            writeEqs(*child, [&](int k) { return limiter.rawBiquad(k); });
            limiter.setPowerthreshold(
                child->hasChild(u"powerthreshold")
                    ? exportField<quint16>(*child, u"powerthreshold")
                    : vpkToWattsUint16(child->childData(u"threshold-vpk", 0).toDouble(),
                                       impedanceOhm));
            limiter.setHoldTime(exportField<quint8>(*child, u"hold-time"));
            limiter.setActive(exportFlag(*child, u"active"));
            limiter.setAttackRate(exportField<quint16>(*child, u"attack-rate"));
            limiter.setReleaseRate(exportField<quint16>(*child, u"release-rate"));
            limiter.setLookahead(exportFlag(*child, u"lookahead"));
        } else if (tag == u"band-rmslimiter") {
            BandRmslimiterBlock limiter = block.bandRmslimiter(nRms++);
            writeEqs(*child, [&](int k) { return limiter.rawBiquad(k); });
            limiter.setTimeconstant(exportField<quint16>(*child, u"timeconstant"));
            limiter.setReleaseRate(exportField<quint16>(*child, u"release-rate"));
            limiter.setPowerthreshold(exportField<quint16>(*child, u"powerthreshold"));
            limiter.setActive(exportFlag(*child, u"active"));
        } else if (tag == u"speaker-channel-meta") {
            Lzk::tSpeakerChannelMeta record{};
            record.category = exportField<quint8>(*child, u"speaker-channel-category");
            Lzk::storeRecord(block.rawSpeakerChannelMeta(), record);
        } else if (!isUnmapped(tag)) {
            qCWarning(lcBinary) << "Ignoring item with tag" << tag << "(child of output)";
        }
    }
    writeFilterSections(output, block, samplerateHz);
}

void PresetBinaryFileMapper::writeFilterSections(const TreeItem &output,
                                                 const OutputBlock &block,
                                                 double samplerateHz) const
{
    const Lzk::TreeItemDescription *frequency
        = presetDescription()->itemDescriptionByXmlTag(QStringLiteral("frequency"));
    const Lzk::TreeItemDescription *quality
        = presetDescription()->itemDescriptionByXmlTag(QStringLiteral("quality"));
    int slot = childCount(output, u"eq");
    for (const TreeItem *filter : output.childrenByXmlTag(u"filter")) {
        const int nSlots = filterSlots(*filter);
        if (nSlots == 0)
            continue;
        const std::unique_ptr<Lzk::IirFilter> designed = designFilter(*filter, samplerateHz);
        const auto &sections = designed->sections();
        for (int k = 0; k < nSlots; ++k) {
            Lzk::tBiquad record{};
            record.flags = Lzk::tBiquad::ValidFlag;
            if (k < int(sections.size())) {
                const Lzk::BiquadParam &param = sections.at(size_t(k))->param();
                record.flags |= Lzk::tBiquad::ActiveFlag
                                | quint16((int(param.type) & 0x0F) << Lzk::tBiquad::EqtypeShift);
                record.frequency = quint16(sectionField(frequency, param.freq, 16, *filter));
                record.quality = sectionField(quality, param.q, 32, *filter);
            }
            Lzk::storeRecord(block.rawBiquad(slot + k), record);
        }
        slot += nSlots;
    }
}

void PresetBinaryFileMapper::mapFileToPreset(Lzk::DPreset &preset, const File &file) const
{
    const Lzk::FileBlock header = file.fileBlock();
    const DeviceBlock deviceBlock = file.deviceBlock();
    TreeItem &device = *preset.deviceItem();
    preset.setPresetTypeId(header.presetTypeId());

    device.setChildData(u"name", deviceBlock.name());
    importField(device, u"samplerate", deviceBlock.samplerate());
    importField(device, u"xover-type", deviceBlock.xoverType());
    importFlag(device, u"auto-pre-delay", deviceBlock.isAutoPreDelay());

    TreeItem &meta = *device.child(u"speaker-meta", 0);
    const auto metaRecord = Lzk::loadRecord<Lzk::tSpeakerMeta>(deviceBlock.rawSpeakerMeta());
    for (const MetaText &text : metaTexts) {
        meta.setChildData(text.tag,
                          text.shortField ? readTextField(metaRecord.*text.shortField)
                                          : readTextField(metaRecord.*text.longField));
    }
    meta.setChildData(u"description", readTextField(metaRecord.description));
    meta.child(u"nominal-band", 0)->setDataFromBinaryImported(metaRecord.nominalBandLowHz);
    meta.child(u"nominal-band", 1)->setDataFromBinaryImported(metaRecord.nominalBandHighHz);

    const int nOutputs = header.nOutputs();
    preset.setNChildren(Lzk::TIAddr{"device"}, QStringLiteral("output"), nOutputs);
    const QList<TreeItem *> outputs = device.childrenByXmlTag(u"output");
    for (int i = 0; i < nOutputs; ++i)
        readOutput(*outputs.at(i), deviceBlock.output(i), header.nBiquadsOutput());
}

void PresetBinaryFileMapper::readOutput(TreeItem &output,
                                        const OutputBlock &block,
                                        int nBiquads) const
{
    const Lzk::PresetDescription &d = *presetDescription();
    QList<float> coefficients = block.fir();
    Lzk::deobfuscate(coefficients);

    importField(output, u"delay", block.delay());
    importField(output, u"gain", block.gain());
    importFlag(output, u"mute", block.isMute());
    importFlag(output, u"phase-inversion", block.isPhaseInversion());
    importField(output, u"impedance", block.impedance());
    output.setChildData(u"fir", QVariant::fromValue(coefficients));
    importField(output, u"fir-latency", block.firLatency());

    output.removeAllChildrenWithTag(u"eq");
    readEqs(output, nBiquads, Lzk::tBiquad::ValidFlag | Lzk::tBiquad::IsEqFlag, [&](int k) {
        return block.rawBiquad(k);
    });

    output.removeAllChildrenWithTag(u"filter");
    const int nFilters = d.nMaxChildren(QStringLiteral("output"), QStringLiteral("filter"));
    for (int k = 0; k < nFilters; ++k) {
        const auto record = Lzk::loadRecord<Lzk::tFilter>(block.rawFilter(k));
        if (record.flags & Lzk::tFilter::ValidFlag)
            readFilter(*output.createChild(u"filter"), record);
    }

    const double impedanceOhm = output.childData(u"impedance", 0).toDouble();
    const int nPeak = d.nMaxChildren(QStringLiteral("output"), QStringLiteral("band-peaklimiter"));
    // A limiter owns only its reserved slots, whatever the description allows.
    const int nPeakEqs
        = std::min(d.nMaxChildren(QStringLiteral("band-peaklimiter"), QStringLiteral("eq")),
                   AddressSchemer::biquadsPerBandLimiter);
    for (int j = 0; j < nPeak; ++j) {
        TreeItem &limiter = *output.child(u"band-peaklimiter", j);
        const BandPeaklimiterBlock record = block.bandPeaklimiter(j);
        readEqs(
            limiter, nPeakEqs, Lzk::tBiquad::ValidFlag, [&](int k) { return record.rawBiquad(k); });
        importField(limiter, u"attack-rate", record.attackRate());
        importField(limiter, u"release-rate", record.releaseRate());
        limiter.setChildData(u"threshold-vpk", wattsToVpk(record.powerthreshold(), impedanceOhm));
        importField(limiter, u"hold-time", record.holdTime());
        importFlag(limiter, u"active", record.isActive());
        importFlag(limiter, u"lookahead", record.isLookahead());
    }

    const int nRms = d.nMaxChildren(QStringLiteral("output"), QStringLiteral("band-rmslimiter"));
    const int nRmsEqs
        = std::min(d.nMaxChildren(QStringLiteral("band-rmslimiter"), QStringLiteral("eq")),
                   AddressSchemer::biquadsPerBandLimiter);
    for (int j = 0; j < nRms; ++j) {
        TreeItem &limiter = *output.child(u"band-rmslimiter", j);
        const BandRmslimiterBlock record = block.bandRmslimiter(j);
        readEqs(
            limiter, nRmsEqs, Lzk::tBiquad::ValidFlag, [&](int k) { return record.rawBiquad(k); });
        importField(limiter, u"timeconstant", record.timeconstant());
        importField(limiter, u"release-rate", record.releaseRate());
        importField(limiter, u"powerthreshold", record.powerthreshold());
        importFlag(limiter, u"active", record.isActive());
    }

    const auto channelMeta
        = Lzk::loadRecord<Lzk::tSpeakerChannelMeta>(block.rawSpeakerChannelMeta());
    importField(*output.child(u"speaker-channel-meta", 0),
                u"speaker-channel-category",
                channelMeta.category);
}

} // namespace DAXoverBin
