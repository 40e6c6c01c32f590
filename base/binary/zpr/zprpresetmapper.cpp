#include "zprpresetmapper.h"

#include <base/binary/binaryerrors.h>
#include <base/binary/dspblockcodecs.h>
#include <base/binary/itemfields.h>
#include <base/binary/partialcrc.h>
#include <base/core/logging.h>
#include <base/device/deviceenums.h>
#include <base/presettree/treeitemaddresshelper.h>
#include <base/presettree/treeitemdescription.h>

#include <cmath>

namespace ZprBin {

using Lzk::DPreset;
using Lzk::TIAddr;
using Lzk::TreeItem;
using Lzk::Bin::exportField;
using Lzk::Bin::exportFlag;
using Lzk::Bin::importField;
using Lzk::Bin::importFlag;

namespace {

constexpr quint32 fileVersion = 4;
constexpr int inputTypeOff = 16;
constexpr int xoverTypeCustom = 4;

bool isActive(const TreeItem &item)
{
    return item.childValueOr<bool>(u"active", false);
}

bool isOff(const TreeItem &output)
{
    return Lzk::Bin::childBinaryValue(output, u"inputtype") == inputTypeOff;
}

// Sections a filter reserves: a special filter its maximum order (6401 filters have none and
// use their order), another only while active.
int filterSectionCount(const TreeItem &filter)
{
    const bool special = isSpecial(filter);
    if (!special && !isActive(filter))
        return 0;
    const bool byMaximum = special && describes(filter, u"max-order");
    return sectionCount(filter.childData(byMaximum ? u"max-order" : u"order", 0).toInt());
}

int outputBiquadCount(const TreeItem &output)
{
    int count = output.childCountByXmlTag(u"eq");
    for (const TreeItem *filter : output.childrenByXmlTag(u"filter"))
        count += filterSectionCount(*filter);
    return count;
}

qint64 ownBinaryValue(const TreeItem &item)
{
    return item.description()->binaryValueFromVariant(item.value());
}

// Whole dB in one byte; the item holds 0 to 200 dB.
quint8 targetSplField(const TreeItem &crossoverFir)
{
    const TreeItem *item = crossoverFir.child(u"target-spl", 0);
    const double db = std::round(item->value().toDouble());
    const qint64 whole = std::isfinite(db) ? qint64(std::clamp(db, -1.0, 256.0)) : -1;
    return quint8(fitToField(whole, 8, *item, u"target-spl"));
}

void importTargetSpl(TreeItem &crossoverFir, quint8 db)
{
    const Lzk::TreeItemDescription *d = crossoverFir.child(u"target-spl", 0)->description();
    importField(crossoverFir,
                u"target-spl",
                qint64(std::llround(db * d->transformFactor() + d->transformOffset())));
}

Lzk::tCrossoverFir writeCrossoverFir(const TreeItem &item)
{
    using Lzk::tCrossoverFir;
    using Lzk::Bin::withFlag;
    tCrossoverFir r;
    for (const TreeItem *child : item.children()) {
        const QString &tag = child->xmlTag();
        const bool paired = tag == u"frequency" || tag == u"characteristic" || tag == u"order";
        const int n = child->position();
        if (paired && (n < 0 || n > 1))
            throw Lzk::TreeExportFailure(
                QStringLiteral("Crossover FIR has no room for \"%1\" %2").arg(tag).arg(n));
        if (tag == u"frequency") {
            r.frequency[n] = quint16(fitToField(ownBinaryValue(*child), 16, *child, tag));
        } else if (tag == u"characteristic") {
            r.characteristic[n] = quint8(fitToField(ownBinaryValue(*child), 8, *child, tag));
        } else if (tag == u"order") {
            r.order[n] = quint8(fitToField(ownBinaryValue(*child), 8, *child, tag));
        } else if (tag == u"target-delay") {
            r.targetDelay = exportField<quint16>(item, tag);
        } else if (tag == u"target-spl") {
            r.targetSplDb = targetSplField(item);
        } else if (tag == u"smoothing-oct-fraction") {
            r.smoothingOctFraction = exportField<quint8>(item, tag);
        } else if (tag == u"algorithm-id") {
            r.algorithmId = exportField<quint8>(item, tag);
        } else if (tag == u"active") {
            r.flags = withFlag(r.flags, tCrossoverFir::ActiveFlag, exportFlag(item, tag));
        } else if (tag == u"equalize-measurement") {
            // One bit: set while the measurement is equalised in any way.
            r.flags = withFlag(r.flags,
                               tCrossoverFir::EqualizeMeasurementFlag,
                               ownBinaryValue(*child) != int(Lzk::EqualizeMeasurement::Off));
        } else if (tag == u"use-optimizer") {
            r.flags = withFlag(r.flags, tCrossoverFir::UseOptimizerFlag, exportFlag(item, tag));
        } else if (tag == u"low-pass-only") {
            r.flags = withFlag(r.flags, tCrossoverFir::LowPassOnlyFlag, exportFlag(item, tag));
        } else if (tag != u"taps" && tag != u"window-type" && tag != u"window-parameter"
                   && tag != u"ir-windowing") {
            qCWarning(lcBinary).noquote()
                << QStringLiteral("Ignoring unexpected item with tag \"%1\" on crossover-fir")
                       .arg(tag);
        }
    }
    return r;
}

void readCrossoverFir(TreeItem &item, const Lzk::tCrossoverFir &r, int nTaps)
{
    using Lzk::tCrossoverFir;
    if (nTaps > 0)
        importField(item, u"taps", nTaps);
    importFlag(item, u"active", r.flags & tCrossoverFir::ActiveFlag);
    importFlag(item, u"low-pass-only", r.flags & tCrossoverFir::LowPassOnlyFlag);
    importFlag(item, u"use-optimizer", r.flags & tCrossoverFir::UseOptimizerFlag);
    importField(item,
                u"equalize-measurement",
                int(r.flags & tCrossoverFir::EqualizeMeasurementFlag
                        ? Lzk::EqualizeMeasurement::FrAndPhase
                        : Lzk::EqualizeMeasurement::Off));
    const int nPairs = std::min(item.childCountByXmlTag(u"characteristic"), 2);
    for (int i = 0; i < nPairs; ++i) {
        item.child(u"characteristic", i)->setDataFromBinaryImported(r.characteristic[i]);
        item.child(u"order", i)->setDataFromBinaryImported(r.order[i]);
        item.child(u"frequency", i)->setDataFromBinaryImported(r.frequency[i]);
    }
    importField(item, u"target-delay", r.targetDelay);
    importField(item, u"smoothing-oct-fraction", r.smoothingOctFraction);
    importField(item, u"algorithm-id", r.algorithmId);
    importTargetSpl(item, r.targetSplDb);
}

void writeEqAt(const TreeItem &eq, OutputBlock &block, int index)
{
    Lzk::tBiquad biquad = outputBiquad(block, index);
    Lzk::Bin::writeEQ(eq, biquad);
    block.setBiquad(index, biquad);
}

void writeBandPeaklimiter(const TreeItem &item, BandPeaklimiterBlock block, double impedanceOhm)
{
    Lzk::tBiquad biquad = Lzk::loadRecord<Lzk::tBiquad>(block.rawBiquad());
    Lzk::Bin::writeEQ(*item.child(u"eq", 0), biquad);
    Lzk::storeRecord(block.rawBiquad(), biquad);
    block.setAttackRate(exportField<quint16>(item, u"attack-rate"));
    block.setReleaseRate(exportField<quint16>(item, u"release-rate"));
    if (item.hasChild(u"powerthreshold"))
        block.setPowerthreshold(exportField<quint16>(item, u"powerthreshold"));
    else
        block.setPowerthreshold(Lzk::Bin::vpkToWattsUint16(
            item.childData(u"threshold-vpk", 0).toDouble(), impedanceOhm));
    block.setActive(exportFlag(item, u"active"));
    block.setLookahead(exportFlag(item, u"lookahead"));
}

void writeBandRmslimiter(const TreeItem &item, BandRmslimiterBlock block)
{
    Lzk::tBiquad biquad = Lzk::loadRecord<Lzk::tBiquad>(block.rawBiquad());
    Lzk::Bin::writeEQ(*item.child(u"eq", 0), biquad);
    Lzk::storeRecord(block.rawBiquad(), biquad);
    block.setTimeconstant(exportField<quint16>(item, u"timeconstant"));
    block.setReleaseRate(exportField<quint16>(item, u"release-rate"));
    block.setPowerthreshold(exportField<quint16>(item, u"powerthreshold"));
    block.setActive(exportFlag(item, u"active"));
}

// The limiter's one biquad into its EQ. An output written as "Off" leaves the biquad empty;
// its EQ then keeps its default rather than failing the whole image.
void readLimiterEq(TreeItem &limiter, const char *biquadRecord)
{
    const Lzk::tBiquad biquad = Lzk::loadRecord<Lzk::tBiquad>(biquadRecord);
    if (biquad.flags >= (Lzk::tBiquad::ValidFlag | Lzk::tBiquad::IsEqFlag))
        Lzk::Bin::readEQ(*limiter.child(u"eq", 0), biquad);
}

} // namespace

PresetBinaryFileMapper::PresetBinaryFileMapper(const Lzk::PresetDescription *description)
    : BinaryMapperBase(description)
{}

AddressSchemer PresetBinaryFileMapper::schemerForPreset(const DPreset &preset) const
{
    const TreeItem *device = preset.deviceItem();
    const int nIB
        = presetDescription()->nMaxChildren(QStringLiteral("input"), QStringLiteral("eq"));
    QList<quint16> firLengths;
    int nOutputs = 0;
    for (const TreeItem *output : device->childrenByXmlTag(u"output")) {
        if (output->childValueOr<bool>(u"virtual", false))
            continue;
        ++nOutputs;
        if (isOff(*output)) {
            firLengths.append(0);
            continue;
        }
        const QString where = QStringLiteral("Output %1").arg(output->position() + 1);
        refuseOverflow(outputBiquadCount(*output),
                       biquadsPerOutput,
                       where + QStringLiteral(" EQs and filter sections"));
        const qsizetype taps = output->childData(u"fir", 0).value<QList<float>>().size();
        refuseOverflow(
            int(std::min<qsizetype>(taps, 1 << 20)), 0xFFFF, where + QStringLiteral(" FIR"));
        firLengths.append(quint16(taps));
    }
    for (const TreeItem *input : device->childrenByXmlTag(u"input"))
        refuseOverflow(input->childCountByXmlTag(u"eq"),
                       nIB,
                       QStringLiteral("Input %1 EQs").arg(input->position() + 1));
    const int nInputs = device->childCountByXmlTag(u"input");
    const int nHardware = device->childCountByXmlTag(u"hardwareoutput");
    refuseOverflow(nInputs, 255, QStringLiteral("Inputs"));
    refuseOverflow(nOutputs, 255, QStringLiteral("Outputs"));
    refuseOverflow(nHardware, 255, QStringLiteral("Hardware outputs"));
    return AddressSchemer(
        presetDescription(), quint8(nInputs), quint8(nOutputs), quint8(nHardware), firLengths);
}

std::unique_ptr<DPreset> PresetBinaryFileMapper::createDevicePreset() const
{
    return std::make_unique<DPreset>(presetDescription());
}

void PresetBinaryFileMapper::mapPresetToFile(const DPreset &preset, File &file) const
{
    const TreeItem *deviceItem = preset.deviceItem();
    DeviceBlock device = file.deviceBlock();
    device.setName(Lzk::TreeItemAddressHelper::readPresetName(&preset));

    device.setSamplerate(exportField<quint8>(*deviceItem, u"samplerate"));
    device.setAutoPreDelay(exportFlag(*deviceItem, u"auto-pre-delay"));
    // Without the device gain the image would read back at the field's zero, -80 dB.
    if (describes(*deviceItem, u"gain"))
        device.setGain(exportField<quint16>(*deviceItem, u"gain"));
    device.setAnalogGain(exportField<quint16>(*deviceItem, u"analog-gain"));
    device.setAesGain(exportField<quint16>(*deviceItem, u"aes-gain"));
    device.setUltimoGain(exportField<quint16>(*deviceItem, u"ultimo-gain"));
    device.setXoverType(exportField<quint8>(*deviceItem, u"xover-type", 4));
    device.setFallbackToAes(exportFlag(*deviceItem, u"fallback-to-aes"));
    device.setFallbackToAnalog(exportFlag(*deviceItem, u"fallback-to-analog"));

    Lzk::FileBlock header = file.fileBlock();
    header.setPresetTypeId(preset.presetTypeId());
    header.setFileVersion(fileVersion);
    writeStereoLinks(preset, device);

    int outputIndex = 0;
    int inputIndex = 0;
    int hardwareIndex = 0;
    for (const TreeItem *child : deviceItem->children()) {
        const QString &tag = child->xmlTag();
        if (tag == u"output") {
            if (child->childValueOr<bool>(u"virtual", false))
                continue;
            OutputBlock block = device.output(outputIndex++);
            if (isOff(*child)) {
                block.setMute(true);
                block.setInputtype(exportField<quint8>(*child, u"inputtype"));
            } else {
                writeZprOutput(*child, block);
            }
        } else if (tag == u"input") {
            InputBlock block = device.input(inputIndex++);
            writeInput(
                *child,
                block,
                presetDescription()->nMaxChildren(QStringLiteral("input"), QStringLiteral("eq")));
        } else if (tag == u"hardwareoutput") {
            Lzk::tHardwareoutput record = device.hardwareoutput(hardwareIndex);
            const qint64 map = Lzk::Bin::childBinaryValue(*child, u"output-map");
            record.outputMap = map < 0 ? Lzk::tHardwareoutput::NoOutput
                                       : exportField<quint8>(*child, u"output-map");
            record.flags = Lzk::Bin::withFlag(record.flags,
                                              Lzk::tHardwareoutput::PhaseInversionFlag,
                                              exportFlag(*child, u"phase-inversion"));
            device.setHardwareoutput(hardwareIndex++, record);
        }
    }
    header.setFileValid();
}

void PresetBinaryFileMapper::writeZprOutput(const TreeItem &output, OutputBlock &block) const
{
    const double impedanceOhm = output.childData(u"impedance", 0).toDouble();
    const int nFilters
        = presetDescription()->nMaxChildren(QStringLiteral("output"), QStringLiteral("filter"));
    const int nPeak = presetDescription()->nMaxChildren(QStringLiteral("output"),
                                                        QStringLiteral("band-peaklimiter"));
    const int nRms = presetDescription()->nMaxChildren(QStringLiteral("output"),
                                                       QStringLiteral("band-rmslimiter"));
    int biquadIndex = 0;
    int filterIndex = 0;
    int peakIndex = 0;
    int rmsIndex = 0;
    for (const TreeItem *child : output.children()) {
        const QString &tag = child->xmlTag();
        if (tag == u"eq") {
            if (isSpecial(*child))
                writeEqAt(*child, block, biquadIndex++);
        } else if (tag == u"filter") {
            refuseOverflow(filterIndex + 1, nFilters, QStringLiteral("Filters"));
            Lzk::tFilter record = block.filter(filterIndex);
            Lzk::Bin::writeFilter(*child, record);
            block.setFilter(filterIndex++, record);
        } else if (tag == u"fir") {
            QList<float> coefficients = child->value().value<QList<float>>();
            if (coefficients.isEmpty())
                continue;
            if (coefficients.size() != block.firLength())
                throw Lzk::TreeExportFailure(
                    QStringLiteral("FIR of %1 coefficients where the layout has %2")
                        .arg(coefficients.size())
                        .arg(block.firLength()));
            Lzk::obfuscate(coefficients);
            block.setFir(coefficients);
            QByteArray stored(4 * coefficients.size(), '\0');
            for (qsizetype i = 0; i < coefficients.size(); ++i)
                Lzk::storeLe<float>(stored.data() + 4 * i, coefficients.at(i));
            block.setCrcFir(Lzk::crc16CcittFalse(stored));
        } else if (tag == u"crossover-fir") {
            block.setCrossoverFir(writeCrossoverFir(*child));
        } else if (tag == u"band-peaklimiter") {
            refuseOverflow(peakIndex + 1, nPeak, QStringLiteral("Band peak limiters"));
            writeBandPeaklimiter(*child, block.bandPeaklimiter(peakIndex++), impedanceOhm);
        } else if (tag == u"band-rmslimiter") {
            refuseOverflow(rmsIndex + 1, nRms, QStringLiteral("Band RMS limiters"));
            writeBandRmslimiter(*child, block.bandRmslimiter(rmsIndex++));
        } else if (writeOutputField(output, tag, block)) {
            continue;
        } else if (tag != u"active" && tag != u"virtual" && tag != u"pre-fir-delay"
                   && tag != u"iirs-configurable") {
            logIgnored(tag, "output");
        }
    }
    const QList<TreeItem *> filters = output.childrenByXmlTag(u"filter");
    for (const TreeItem *filter : filters) {
        if (isSpecial(*filter))
            biquadIndex += writeFilterBiquads(*filter, block, biquadIndex);
    }
    for (const TreeItem *eq : output.childrenByXmlTag(u"eq")) {
        if (!isSpecial(*eq))
            writeEqAt(*eq, block, biquadIndex++);
    }
    for (const TreeItem *filter : filters) {
        if (!isSpecial(*filter))
            biquadIndex += writeFilterBiquads(*filter, block, biquadIndex);
    }
}

int PresetBinaryFileMapper::writeFilterBiquads(const TreeItem &filter,
                                               OutputBlock &block,
                                               int first) const
{
    const int count = filterSectionCount(filter);
    if (count == 0)
        return 0;
    const Lzk::PresetDescription *d = presetDescription();
    writeFilterSections(filter,
                        isActive(filter),
                        count,
                        isSpecial(filter) ? Lzk::tBiquad::SpecialFlag : quint16(0),
                        *d->itemDescriptionByXmlTag(QStringLiteral("frequency")),
                        *d->itemDescriptionByXmlTag(QStringLiteral("quality")),
                        block,
                        first);
    return count;
}

void PresetBinaryFileMapper::mapFileToPreset(DPreset &preset, const File &file) const
{
    const Lzk::FileBlock header = file.fileBlock();
    const DeviceBlock device = file.deviceBlock();
    const Lzk::PresetDescription *d = presetDescription();
    if (header.nBiquadsOutput() > biquadsPerOutput)
        throw Lzk::TreeImportFailure(QStringLiteral("Unsupported number of biquads per output: %1")
                                         .arg(header.nBiquadsOutput()));
    const int nLimiters
        = d->nMaxChildren(QStringLiteral("output"), QStringLiteral("band-peaklimiter"))
          + d->nMaxChildren(QStringLiteral("output"), QStringLiteral("band-rmslimiter"));
    if (header.nLimiterOutput() != nLimiters)
        throw Lzk::TreeImportFailure(QStringLiteral("Unsupported number of limiters per output: %1")
                                         .arg(header.nLimiterOutput()));

    TreeItem *deviceItem = preset.deviceItem();
    preset.setPresetTypeId(header.presetTypeId());
    deviceItem->setChildData(u"name", device.name());
    importField(*deviceItem, u"samplerate", device.samplerate());
    importFlag(*deviceItem, u"auto-pre-delay", device.isAutoPreDelay());
    importFlag(*deviceItem, u"fallback-to-aes", device.isFallbackToAes());
    importFlag(*deviceItem, u"fallback-to-analog", device.isFallbackToAnalog());
    if (describes(*deviceItem, u"gain"))
        importField(*deviceItem, u"gain", device.gain());
    importField(*deviceItem, u"analog-gain", device.analogGain());
    importField(*deviceItem, u"aes-gain", device.aesGain());
    importField(*deviceItem, u"ultimo-gain", device.ultimoGain());

    const int nInputs = header.nInputs();
    if (describes(*deviceItem, u"stereo-link"))
        readStereoLinks(preset, device, nInputs);
    // The image keeps no crossover type the editor could trust.
    importField(*deviceItem, u"xover-type", xoverTypeCustom);

    preset.setNChildren(TIAddr{"device"}, QStringLiteral("input"), nInputs);
    for (int i = 0; i < nInputs; ++i) {
        TreeItem &item = *deviceItem->child(u"input", i);
        readInput(item, device.input(i), header.nBiquadsInput());
    }

    const int nOutputs = header.nOutputs();
    preset.setNChildren(TIAddr{"device"}, QStringLiteral("output"), nOutputs);
    for (int o = 0; o < nOutputs; ++o)
        readOutputFromImage(
            *deviceItem->child(u"output", o), device.output(o), header.nBiquadsOutput());

    const int nHardware = header.nHardwareoutputs();
    if (nHardware == 0)
        return;
    if (!describes(*deviceItem, u"hardwareoutput"))
        throw Lzk::TreeImportFailure(
            QStringLiteral("Image holds %1 hardware outputs, the preset type none").arg(nHardware));
    preset.setNChildren(TIAddr{"device"}, QStringLiteral("hardwareoutput"), nHardware);
    for (int i = 0; i < nHardware; ++i) {
        TreeItem &item = *deviceItem->child(u"hardwareoutput", i);
        const Lzk::tHardwareoutput record = device.hardwareoutput(i);
        importField(item,
                    u"output-map",
                    record.outputMap == Lzk::tHardwareoutput::NoOutput ? -1 : record.outputMap);
        importFlag(
            item, u"phase-inversion", record.flags & Lzk::tHardwareoutput::PhaseInversionFlag);
    }
}

void PresetBinaryFileMapper::readOutputFromImage(TreeItem &item,
                                                 const OutputBlock &block,
                                                 int nBiquads) const
{
    QList<float> fir = block.fir();
    Lzk::deobfuscate(fir);

    const quint16 delay = block.delay();
    importField(item, u"delay", delay);
    importField(item, u"post-fir-delay", block.postFirDelay());
    importField(item, u"pre-fir-delay", qint64(delay) - qint64(block.postFirDelay()));
    importField(item, u"gain", block.gain());
    importFlag(item, u"mute", block.isMute());
    importFlag(item, u"phase-inversion", block.isPhaseInversion());
    if (describes(item, u"is-special"))
        importFlag(item, u"is-special", block.isIsSpecial());
    if (describes(item, u"limiter-configurable"))
        importFlag(item, u"limiter-configurable", block.isLimiterConfigurable());
    if (describes(item, u"is-user-amp"))
        importFlag(item, u"is-user-amp", block.isUserAmp());
    importField(item, u"extgain", block.extgain());
    importField(item, u"maxv", block.maxv());
    importField(item, u"maxw", block.maxw());
    importField(item, u"impedance", block.impedance());
    importFlag(item, u"ignoredbypowerlimiter", block.isIgnoredbypowerlimiter());
    importField(item, u"measurement-id", block.measurementId());
    item.setChildData(u"fir", QVariant::fromValue(fir));
    importField(item, u"limiter-type", block.limiterType());
    importField(item, u"inputtype", block.inputtype());

    readOutputEqs(nBiquads, block, item);
    readOutputFilters(
        presetDescription()->nMaxChildren(QStringLiteral("output"), QStringLiteral("filter")),
        block,
        item);

    const double impedanceOhm = item.childData(u"impedance", 0).toDouble();
    const int nPeak = presetDescription()->nMaxChildren(QStringLiteral("output"),
                                                        QStringLiteral("band-peaklimiter"));
    for (int j = 0; j < nPeak; ++j) {
        TreeItem &limiter = *item.child(u"band-peaklimiter", j);
        const BandPeaklimiterBlock record = block.bandPeaklimiter(j);
        readLimiterEq(limiter, record.rawBiquad());
        importField(limiter, u"attack-rate", record.attackRate());
        importField(limiter, u"release-rate", record.releaseRate());
        limiter.setChildData(u"threshold-vpk",
                             Lzk::Bin::wattsToVpk(record.powerthreshold(), impedanceOhm));
        importFlag(limiter, u"active", record.isActive());
        importFlag(limiter, u"lookahead", record.isLookahead());
    }
    const int nRms = presetDescription()->nMaxChildren(QStringLiteral("output"),
                                                       QStringLiteral("band-rmslimiter"));
    for (int j = 0; j < nRms; ++j) {
        TreeItem &limiter = *item.child(u"band-rmslimiter", j);
        const BandRmslimiterBlock record = block.bandRmslimiter(j);
        readLimiterEq(limiter, record.rawBiquad());
        importField(limiter, u"timeconstant", record.timeconstant());
        importField(limiter, u"release-rate", record.releaseRate());
        importField(limiter, u"powerthreshold", record.powerthreshold());
        importFlag(limiter, u"active", record.isActive());
    }

    readCrossoverFir(*item.child(u"crossover-fir", 0), block.crossoverFir(), int(fir.size()));
}

} // namespace ZprBin
