#include "rdmxpresetmapper.h"

#include <base/binary/binaryerrors.h>
#include <base/binary/dspblockcodecs.h>
#include <base/binary/itemfields.h>
#include <base/binary/partialcrc.h>
#include <base/core/littleendian.h>
#include <base/core/logging.h>
#include <base/presetdsp/presetfilters.h>
#include <base/presettree/dpreset.h>
#include <base/presettree/presetdescription.h>
#include <base/presettree/tiaddr.h>
#include <base/presettree/treeitem.h>
#include <base/presettree/treeitemdescription.h>

#include <algorithm>
#include <bit>
#include <exception>
#include <limits>
#include <type_traits>

namespace RdmxBin {

using Lzk::TreeExportFailure;
using Lzk::TreeImportFailure;
using Lzk::TreeItem;
using Lzk::Bin::exportField;
using Lzk::Bin::exportFlag;
using Lzk::Bin::importField;
using Lzk::Bin::importFlag;

namespace {

// An EQ the reader restores carries both the valid and the is-EQ bit; crossover biquads
// carry only the valid bit.
constexpr quint16 eqMarker = Lzk::tBiquad::ValidFlag | Lzk::tBiquad::IsEqFlag;
constexpr double filterSampleRateHz = 48000.0;
// Images before this version keep the beam blob in a fixed 512-byte field.
constexpr quint32 firstVersionWithBeamLength = 4;
constexpr quint16 oldBeamBlobLength = 512;

int maxChildren(const Lzk::PresetDescription *description, const char *parent, const char *child)
{
    return description->nMaxChildren(QString::fromLatin1(parent), QString::fromLatin1(child));
}

QList<float> firOf(const TreeItem &item)
{
    return item.value().value<QList<float>>();
}

qsizetype firLengthOf(const TreeItem &channel)
{
    const TreeItem *fir = channel.childOrNull(u"fir", 0);
    return fir ? firOf(*fir).size() : 0;
}

int filterOrder(const TreeItem &filter)
{
    return filter.childData(u"order", 0).toInt();
}

int filterSlots(const TreeItem &filter)
{
    return std::max(0, (filterOrder(filter) + 1) / 2);
}

// A computed value for an unsigned field of `bits` bits, clamped with a warning naming the
// item it belongs to; never wrapped.
qint64 clampedToField(qint64 value, int bits, const TreeItem &item, const char *what)
{
    const qint64 top = (qint64(1) << bits) - 1;
    if (value >= 0 && value <= top)
        return value;
    const qint64 clamped = value < 0 ? 0 : top;
    qCWarning(lcBinary).noquote()
        << QStringLiteral("Value %1 of \"%2\" at %3 clamped to %4 to fit into %5 bits")
               .arg(value)
               .arg(QLatin1StringView(what))
               .arg(item.addressInPreset().toString())
               .arg(clamped)
               .arg(bits);
    return clamped;
}

// The item's own device integer for a field of `bits` bits; an illegal value that does not
// fit is refused, a legal one clamped.
qint64 itemField(const TreeItem &item, int bits)
{
    const qint64 value = item.description()->binaryValueFromVariant(item.value());
    const qint64 top = (qint64(1) << bits) - 1;
    if ((value < 0 || value > top) && !item.hasLegalValue())
        throw TreeExportFailure(QStringLiteral("Value %1 of \"%2\" does not fit into %3 bits")
                                    .arg(value)
                                    .arg(item.xmlTag())
                                    .arg(bits));
    return clampedToField(value, bits, item, item.xmlTag().toLatin1().constData());
}

// Scrambled coefficients as stored, for the checksum.
quint16 storedFirCrc(const QList<float> &scrambled)
{
    QByteArray bytes(4 * scrambled.size(), '\0');
    for (qsizetype i = 0; i < scrambled.size(); ++i)
        Lzk::storeLe<quint32>(bytes.data() + 4 * i, std::bit_cast<quint32>(scrambled.at(i)));
    return Lzk::crc16CcittFalse(bytes);
}

// Writes the channel's coefficients scrambled and returns the checksum of what was stored;
// an empty list writes nothing and leaves the checksum 0.
template <typename Block> void writeChannelFir(const TreeItem &fir, Block &block)
{
    QList<float> coefficients = firOf(fir);
    if (coefficients.isEmpty())
        return;
    Lzk::obfuscate(coefficients);
    block.setFir(coefficients);
    block.setCrcFir(storedFirCrc(coefficients));
}

// The children inputs and outputs share; false for any other tag. nEqs counts the EQs.
template <typename Block>
bool writeChannelChild(const TreeItem &channel, const TreeItem &child, Block &block, int &nEqs)
{
    const QString &tag = child.xmlTag();
    if (tag == u"eq") {
        Lzk::tBiquad biquad;
        Lzk::Bin::writeEQ(child, biquad);
        block.setBiquad(nEqs++, biquad);
    } else if (tag == u"fir") {
        writeChannelFir(child, block);
    } else if (tag == u"gain") {
        block.setGain(exportField<quint16>(channel, tag));
    } else if (tag == u"delay") {
        block.setDelay(exportField<quint16>(channel, tag));
    } else if (tag == u"inputtype") {
        block.setInputtype(exportField<quint8>(channel, tag));
    } else if (tag == u"mute") {
        block.setMute(exportFlag(channel, tag));
    } else if (tag == u"phase-inversion") {
        block.setPhaseInversion(exportFlag(channel, tag));
    } else {
        return false;
    }
    return true;
}

// What inputs and outputs share; the EQs are rebuilt from the marked biquads among the first
// nBiquads.
template <typename Block> void readChannel(TreeItem &channel, const Block &block, int nBiquads)
{
    QList<float> fir = block.fir();
    // An output fed by "Off" is stored without its FIR: its zero bytes are zero taps, where
    // unscrambling would make up coefficients.
    const bool unwritten
        = std::is_same_v<Block,
                         OutputBlock> && block.inputtype() == PresetBinaryFileMapper::offInputtype
          && std::all_of(
              fir.cbegin(), fir.cend(), [](float tap) { return std::bit_cast<quint32>(tap) == 0; });
    if (!unwritten)
        Lzk::deobfuscate(fir);
    importField(channel, u"delay", block.delay());
    importField(channel, u"gain", block.gain());
    importFlag(channel, u"mute", block.isMute());
    importFlag(channel, u"phase-inversion", block.isPhaseInversion());
    importField(channel, u"inputtype", block.inputtype());
    channel.setChildData(u"fir", QVariant::fromValue(fir));
    channel.removeAllChildrenWithTag(u"eq");
    for (int k = 0; k < nBiquads; ++k) {
        const Lzk::tBiquad biquad = block.biquad(k);
        if (biquad.flags >= eqMarker)
            Lzk::Bin::readEQ(*channel.createChild(u"eq"), biquad);
    }
}

void ignoreChild(const QString &tag, const char *parent)
{
    qCDebug(lcBinary).noquote() << QStringLiteral("Ignoring item with tag \"%1\" (child of %2)")
                                       .arg(tag, QLatin1StringView(parent));
}

template <typename Limiter> void writeBandLimiterEqs(const TreeItem &limiter, Limiter &block)
{
    const QList<TreeItem *> eqs = limiter.childrenByXmlTag(u"eq");
    for (int k = 0; k < eqs.size(); ++k) {
        Lzk::tBiquad biquad;
        Lzk::Bin::writeEQ(*eqs.at(k), biquad);
        block.setBiquad(k, biquad);
    }
}

// The limiter keeps as many EQs as the image counts; a biquad without the EQ marker leaves
// its EQ at the defaults: an output written as "Off" keeps its band limiter slots empty.
template <typename Limiter>
void readBandLimiterEqs(TreeItem &limiter, const Limiter &block, int nBiquads)
{
    limiter.resizeChildArray(QStringLiteral("eq"), nBiquads);
    for (int k = 0; k < nBiquads; ++k) {
        const Lzk::tBiquad biquad = block.biquad(k);
        if (biquad.flags >= eqMarker)
            Lzk::Bin::readEQ(*limiter.child(u"eq", k), biquad);
    }
}

[[noreturn]] void refuse(const QString &message)
{
    throw TreeExportFailure(message);
}

} // namespace

PresetBinaryFileMapper::PresetBinaryFileMapper(const Lzk::PresetDescription *description)
    : BinaryMapperBase(description)
{}

AddressSchemer PresetBinaryFileMapper::schemerForPreset(const Lzk::DPreset &preset) const
{
    const Lzk::PresetDescription *description = presetDescription();
    const TreeItem &device = *preset.deviceItem();

    const QList<TreeItem *> inputs = device.childrenByXmlTag(u"input");
    if (inputs.size() != 1)
        refuse(QStringLiteral("The image holds one input, the preset has %1").arg(inputs.size()));
    const int nInputEqs = inputs.first()->childCountByXmlTag(u"eq");
    const int maxInputEqs = maxChildren(description, "input", "eq");
    if (nInputEqs > maxInputEqs)
        refuse(QStringLiteral("Max number of biquads per input (%1) exceeded: %2")
                   .arg(maxInputEqs)
                   .arg(nInputEqs));

    const QList<TreeItem *> outputs = device.childrenByXmlTag(u"output");
    if (outputs.isEmpty() || outputs.size() > maxOutputs)
        refuse(QStringLiteral("Number of outputs %1 outside 1 to %2")
                   .arg(outputs.size())
                   .arg(maxOutputs));

    const int nFilters = maxChildren(description, "output", "filter");
    const int nPeak = maxChildren(description, "output", "band-peaklimiter");
    const int nRms = maxChildren(description, "output", "band-rmslimiter");
    const int maxPeakEqs = maxChildren(description, "band-peaklimiter", "eq");
    const int maxRmsEqs = maxChildren(description, "band-rmslimiter", "eq");

    const qsizetype inputTaps = firLengthOf(*inputs.first());
    qsizetype totalTaps = inputTaps;
    QList<quint16> outputTaps;
    QList<quint8> peakCounts;
    QList<quint8> rmsCounts;
    int maxBiquads = 0;
    for (int i = 0; i < outputs.size(); ++i) {
        const TreeItem &output = *outputs.at(i);
        const qsizetype taps = firLengthOf(output);
        totalTaps += taps;
        outputTaps.append(quint16(std::min<qsizetype>(taps, 0xFFFF)));

        // Limiters are indexed across outputs by a fixed count per output.
        const auto collect =
            [&](const char *tag, int perOutput, int maxEqs, QList<quint8> &counts) {
                const QList<TreeItem *> limiters
                    = output.childrenByXmlTag(QString::fromLatin1(tag));
                if (limiters.size() != perOutput)
                    refuse(QStringLiteral("Output %1 has %2 \"%3\" items, the image holds %4")
                               .arg(i)
                               .arg(limiters.size())
                               .arg(QLatin1StringView(tag))
                               .arg(perOutput));
                for (const TreeItem *limiter : limiters) {
                    const int nEqs = limiter->childCountByXmlTag(u"eq");
                    if (nEqs > maxEqs)
                        refuse(QStringLiteral("Max number of biquads per \"%1\" (%2) exceeded: %3")
                                   .arg(QLatin1StringView(tag))
                                   .arg(maxEqs)
                                   .arg(nEqs));
                    counts.append(quint8(nEqs));
                }
            };
        collect("band-peaklimiter", nPeak, maxPeakEqs, peakCounts);
        collect("band-rmslimiter", nRms, maxRmsEqs, rmsCounts);

        const QList<TreeItem *> filters = output.childrenByXmlTag(u"filter");
        if (filters.size() > nFilters)
            refuse(QStringLiteral("Max number of filters per output (%1) exceeded: %2")
                       .arg(nFilters)
                       .arg(filters.size()));
        int biquads = output.childCountByXmlTag(u"eq");
        for (const TreeItem *filter : filters)
            biquads += filterSlots(*filter);
        maxBiquads = std::max(maxBiquads, biquads);
    }

    const qsizetype beamChars = device.childData(u"beam-blob", 0).toString().toLatin1().size();
    if (beamChars + 1 > maxBeamBlobLength)
        refuse(QStringLiteral("beamBlobLength %1 exceeds max size %2")
                   .arg(beamChars + 1)
                   .arg(maxBeamBlobLength));
    if (maxBiquads > maxBiquadsPerOutput)
        refuse(QStringLiteral("Max number of biquads per output (%1) exceeded: %2")
                   .arg(maxBiquadsPerOutput)
                   .arg(maxBiquads));
    if (totalTaps > std::numeric_limits<quint16>::max())
        refuse(QStringLiteral("FIR taps of the preset (%1) exceed the image's maximum of %2")
                   .arg(totalTaps)
                   .arg(std::numeric_limits<quint16>::max()));
    const int nModelIds = device.child(u"component-spec-mini", 0)->childCountByXmlTag(u"model-id");
    if (nModelIds > Lzk::tComponentSpecMini::MaxModelIds)
        refuse(QStringLiteral("Max number of components exceeded: %1 > %2")
                   .arg(nModelIds)
                   .arg(Lzk::tComponentSpecMini::MaxModelIds));

    return AddressSchemer(description,
                          quint8(outputs.size()),
                          outputTaps,
                          quint16(inputTaps),
                          quint16(beamChars + 1),
                          peakCounts,
                          rmsCounts,
                          maxBiquadsPerOutput);
}

std::unique_ptr<Lzk::DPreset> PresetBinaryFileMapper::createDevicePreset() const
{
    return std::make_unique<Lzk::DPreset>(presetDescription());
}

void PresetBinaryFileMapper::mapPresetToFile(const Lzk::DPreset &preset, File &file) const
{
    const TreeItem &device = *preset.deviceItem();
    DeviceBlock block = file.deviceBlock();
    Lzk::FileBlock header = file.fileBlock();

    block.setName(device.childData(u"name", 0).toString());
    block.setSamplerate(exportField<quint8>(device, u"samplerate"));
    block.setAnalogGain(exportField<quint16>(device, u"analog-gain"));
    block.setAesGain(exportField<quint16>(device, u"aes-gain"));
    block.setUltimoGain(exportField<quint16>(device, u"ultimo-gain"));
    block.setFallbackToAes(exportFlag(device, u"fallback-to-aes"));
    block.setFallbackToAnalog(exportFlag(device, u"fallback-to-analog"));
    block.setAlgorithmId(exportField<quint8>(device, u"algorithm-id"));
    block.setAlgorithmVersion(exportField<quint8>(device, u"algorithm-version"));
    block.setBeamBlob(device.childData(u"beam-blob", 0).toString());
    block.setFiltersetId(device.childData(u"filterset-id", 0).toString());

    header.setPresetTypeId(preset.presetTypeId());
    header.setFileVersion(fileVersion);
    writeComponentSpec(*device.child(u"component-spec-mini", 0), block);

    int nOutputs = 0;
    for (const TreeItem *child : device.children()) {
        if (child->xmlTag() == u"input") {
            InputBlock input = block.input();
            writeInput(*child, input);
        } else if (child->xmlTag() == u"output") {
            OutputBlock output = block.output(nOutputs++);
            if (child->childInputType(0) == offInputtype) {
                output.setMute(true);
                output.setInputtype(quint8(offInputtype));
            } else {
                writeJxCoreOutput(*child, output);
            }
        }
    }
    header.setFileValid();
}

void PresetBinaryFileMapper::writeComponentSpec(const TreeItem &spec, DeviceBlock &device) const
{
    Lzk::tComponentSpecMini record;
    record.deviceTypeId = exportField<quint16>(spec, u"device-type-id");
    record.vendorId = exportField<quint8>(spec, u"vendor-id");
    const QList<TreeItem *> models = spec.childrenByXmlTag(u"model-id");
    record.nModelIds = quint8(models.size());
    // A spec of one model names no component.
    record.componentIdx = models.size() >= 2 ? exportField<quint8>(spec, u"component-idx") : 0;
    for (int k = 0; k < models.size(); ++k)
        record.modelIds[size_t(k)] = quint16(itemField(*models.at(k), 16));
    device.setComponentSpecMini(record);
}

void PresetBinaryFileMapper::writeInput(const TreeItem &input, InputBlock &block) const
{
    int nEqs = 0;
    for (const TreeItem *child : input.children()) {
        if (!writeChannelChild(input, *child, block, nEqs))
            ignoreChild(child->xmlTag(), "input");
    }
}

void PresetBinaryFileMapper::writeJxCoreOutput(const TreeItem &output, OutputBlock &block) const
{
    int nEqs = 0;
    int nFilters = 0;
    int nPeak = 0;
    int nRms = 0;
    for (const TreeItem *child : output.children()) {
        const QString &tag = child->xmlTag();
        if (writeChannelChild(output, *child, block, nEqs)) {
            continue;
        } else if (tag == u"maxv") {
            block.setMaxv(exportField<quint16>(output, tag));
        } else if (tag == u"maxw") {
            block.setMaxw(exportField<quint16>(output, tag));
        } else if (tag == u"extgain") {
            block.setExtgain(exportField<quint16>(output, tag));
        } else if (tag == u"impedance") {
            block.setImpedance(exportField<quint16>(output, tag));
        } else if (tag == u"ignoredbypowerlimiter") {
            block.setIgnoredbypowerlimiter(exportFlag(output, tag));
        } else if (tag == u"filter") {
            Lzk::tFilter filter;
            Lzk::Bin::writeFilter(*child, filter);
            block.setFilter(nFilters++, filter);
        } else if (tag == u"band-peaklimiter") {
            BandPeaklimiterBlock limiter = block.bandPeaklimiter(nPeak++);
            writeBandLimiterEqs(*child, limiter);
            limiter.setPowerthreshold(exportField<quint16>(*child, u"powerthreshold"));
            limiter.setActive(exportFlag(*child, u"active"));
        } else if (tag == u"band-rmslimiter") {
            BandRmslimiterBlock limiter = block.bandRmslimiter(nRms++);
            writeBandLimiterEqs(*child, limiter);
            limiter.setTimeconstant(exportField<quint16>(*child, u"timeconstant"));
            limiter.setReleaseRate(exportField<quint16>(*child, u"release-rate"));
            limiter.setPowerthreshold(exportField<quint16>(*child, u"powerthreshold"));
            limiter.setActive(exportFlag(*child, u"active"));
        } else {
            ignoreChild(tag, "output");
        }
    }
    // Crossover sections follow the EQs in the same biquad block.
    int slot = nEqs;
    for (const TreeItem *filter : output.childrenByXmlTag(u"filter"))
        slot += writeFilterBiquads(*filter, block, slot);
}

int PresetBinaryFileMapper::writeFilterBiquads(const TreeItem &filter,
                                               OutputBlock &block,
                                               int firstSlot) const
{
    if (!exportFlag(filter, u"active"))
        return 0;
    const Lzk::TreeItemDescription *frequency
        = presetDescription()->itemDescriptionByXmlTag(QStringLiteral("frequency"));
    const Lzk::TreeItemDescription *quality
        = presetDescription()->itemDescriptionByXmlTag(QStringLiteral("quality"));
    const int order = filterOrder(filter);
    const int nSlots = filterSlots(filter);
    if (order < 1)
        return nSlots;

    std::unique_ptr<Lzk::IirFilter> iir;
    try {
        iir = Lzk::buildFilterFromFilterItem(&filter, filterSampleRateHz);
    } catch (const std::exception &e) {
        throw TreeExportFailure(
            QStringLiteral("Filter at %1 cannot be built: %2")
                .arg(filter.addressInPreset().toString(), QString::fromUtf8(e.what())));
    } catch (const char *reason) {
        throw TreeExportFailure(
            QStringLiteral("Filter at %1 cannot be built: %2")
                .arg(filter.addressInPreset().toString(), QString::fromUtf8(reason)));
    }
    const auto &sections = iir->sections();
    for (int s = 0; s < nSlots; ++s) {
        Lzk::tBiquad biquad;
        biquad.flags = Lzk::tBiquad::ValidFlag;
        if (size_t(s) < sections.size()) {
            const Lzk::BiquadParam &param = sections.at(size_t(s))->param();
            biquad.flags |= Lzk::tBiquad::ActiveFlag;
            biquad.frequency = quint16(clampedToField(
                frequency->binaryValueFromVariant(param.freq), 16, filter, "frequency"));
            biquad.quality = quint32(
                clampedToField(quality->binaryValueFromVariant(param.q), 32, filter, "quality"));
            biquad.flags |= quint16((int(param.type) & 0x0F) << Lzk::tBiquad::EqtypeShift);
        }
        block.setBiquad(firstSlot + s, biquad);
    }
    return nSlots;
}

void PresetBinaryFileMapper::mapFileToPreset(Lzk::DPreset &preset, const File &file) const
{
    const Lzk::FileBlock header = file.fileBlock();
    DeviceBlock block = file.deviceBlock();
    const quint32 version = header.fileVersion();
    if (version < firstVersionWithBeamLength)
        block.setBeamBlobLength_(oldBeamBlobLength); // the reader's own copy of the image

    preset.setPresetTypeId(header.presetTypeId());
    TreeItem &device = *preset.deviceItem();
    device.setChildData(u"name", block.name());
    importField(device, u"samplerate", block.samplerate());
    importFlag(device, u"fallback-to-aes", block.isFallbackToAes());
    importFlag(device, u"fallback-to-analog", block.isFallbackToAnalog());
    importField(device, u"analog-gain", block.analogGain());
    importField(device, u"aes-gain", block.aesGain());
    importField(device, u"ultimo-gain", block.ultimoGain());
    importField(device, u"algorithm-id", block.algorithmId());
    importField(device, u"algorithm-version", block.algorithmVersion());
    device.setChildData(u"beam-blob", block.beamBlob());
    if (version >= 3)
        device.setChildData(u"filterset-id", block.filtersetId());
    if (version >= 5)
        readComponentSpec(*device.child(u"component-spec-mini", 0), block.componentSpecMini());

    const Lzk::TIAddr deviceAddress{"device"};
    preset.setNChildren(deviceAddress, QStringLiteral("input"), header.nInputs());
    for (TreeItem *input : device.childrenByXmlTag(u"input"))
        readChannel(*input, block.input(), header.nBiquadsInput());
    preset.setNChildren(deviceAddress, QStringLiteral("output"), header.nOutputs());
    const QList<TreeItem *> outputs = device.childrenByXmlTag(u"output");
    for (int i = 0; i < outputs.size(); ++i)
        readOutput(*outputs.at(i), block.output(i), header.nBiquadsOutput(), version);
}

void PresetBinaryFileMapper::readComponentSpec(TreeItem &spec,
                                               const Lzk::tComponentSpecMini &record) const
{
    if (record.nModelIds > Lzk::tComponentSpecMini::MaxModelIds)
        throw TreeImportFailure(QStringLiteral("Max number of components exceeded: %1 > %2")
                                    .arg(record.nModelIds)
                                    .arg(Lzk::tComponentSpecMini::MaxModelIds));
    importField(spec, u"device-type-id", record.deviceTypeId);
    importField(spec, u"vendor-id", record.vendorId);
    importField(spec, u"component-idx", record.componentIdx);
    spec.resizeChildArray(QStringLiteral("model-id"), record.nModelIds);
    for (int k = 0; k < record.nModelIds; ++k)
        spec.child(u"model-id", k)->setDataFromBinaryImported(record.modelIds[size_t(k)]);
}

void PresetBinaryFileMapper::readOutput(TreeItem &output,
                                        const OutputBlock &block,
                                        int nBiquads,
                                        quint32 version) const
{
    readChannel(output, block, nBiquads);
    importField(output, u"extgain", block.extgain());
    importField(output, u"maxv", block.maxv());
    importField(output, u"maxw", block.maxw());
    importField(output, u"impedance", block.impedance());
    importFlag(output, u"ignoredbypowerlimiter", block.isIgnoredbypowerlimiter());

    output.removeAllChildrenWithTag(u"filter");
    const int nFilters = maxChildren(presetDescription(), "output", "filter");
    for (int k = 0; k < nFilters; ++k) {
        const Lzk::tFilter filter = block.filter(k);
        if (filter.flags & Lzk::tFilter::ValidFlag)
            Lzk::Bin::readFilter(*output.createChild(u"filter"), filter);
    }

    // Images before version 2 hold no biquad count: one biquad per band limiter.
    const auto biquadCount = [&](quint8 stored, const char *tag) {
        const int count = version >= 2 ? stored : 1;
        const int room = maxChildren(presetDescription(), tag, "eq");
        if (count > room)
            throw TreeImportFailure(QStringLiteral("Band limiter with %1 biquads, \"%2\" holds %3")
                                        .arg(count)
                                        .arg(QLatin1StringView(tag))
                                        .arg(room));
        return count;
    };
    const int nPeak = maxChildren(presetDescription(), "output", "band-peaklimiter");
    for (int j = 0; j < nPeak; ++j) {
        TreeItem &item = *output.child(u"band-peaklimiter", j);
        const BandPeaklimiterBlock limiter = block.bandPeaklimiter(j);
        readBandLimiterEqs(item, limiter, biquadCount(limiter.nBiquads(), "band-peaklimiter"));
        importField(item, u"powerthreshold", limiter.powerthreshold());
        importFlag(item, u"active", limiter.isActive());
    }
    const int nRms = maxChildren(presetDescription(), "output", "band-rmslimiter");
    for (int j = 0; j < nRms; ++j) {
        TreeItem &item = *output.child(u"band-rmslimiter", j);
        const BandRmslimiterBlock limiter = block.bandRmslimiter(j);
        readBandLimiterEqs(item, limiter, biquadCount(limiter.nBiquads(), "band-rmslimiter"));
        importField(item, u"timeconstant", limiter.timeconstant());
        importField(item, u"release-rate", limiter.releaseRate());
        importField(item, u"powerthreshold", limiter.powerthreshold());
        importFlag(item, u"active", limiter.isActive());
    }
}

} // namespace RdmxBin
