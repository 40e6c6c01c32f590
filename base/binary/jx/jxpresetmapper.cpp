#include "jxpresetmapper.h"

#include <base/binary/binaryerrors.h>
#include <base/binary/dspblockcodecs.h>
#include <base/binary/itemfields.h>
#include <base/core/logging.h>
#include <base/presettree/dpreset.h>
#include <base/presettree/presetdescription.h>
#include <base/presettree/tiaddr.h>
#include <base/presettree/treeitem.h>
#include <base/presettree/treeitemaddresshelper.h>

namespace JxBin {

using Lzk::TreeItem;
namespace Bin = Lzk::Bin;

namespace {

constexpr int maxOutputsPerImage = 255;

void ignoreDebug(const QString &tag, const char *parent)
{
    qCDebug(lcBinary).noquote() << QStringLiteral("Ignoring item with tag \"%1\" (child of %2)")
                                       .arg(tag, QLatin1StringView(parent));
}

void refuseBeyond(const TreeItem &item, const QString &what, qsizetype count, int capacity)
{
    if (count > capacity)
        throw Lzk::TreeExportFailure(QStringLiteral("%1 %2 at %3 exceed the %4 the image holds")
                                         .arg(count)
                                         .arg(what, item.addressInPreset().toString())
                                         .arg(capacity));
}

qsizetype countLimiters(const TreeItem &item, QStringView peakTag, QStringView rmsTag)
{
    return item.childCountByXmlTag(peakTag) + item.childCountByXmlTag(rmsTag);
}

QList<float> coefficientsOf(const TreeItem &fir)
{
    return fir.value().value<QList<float>>();
}

void writeBiquad(char *record, const TreeItem &eq)
{
    Lzk::tBiquad biquad = Lzk::loadRecord<Lzk::tBiquad>(record);
    Bin::writeEQ(eq, biquad);
    Lzk::storeRecord(record, biquad);
}

template <typename View> void readEqs(int count, const View &view, TreeItem &item)
{
    item.removeAllChildrenWithTag(u"eq");
    for (int r = 0; r < count; ++r) {
        const auto biquad = Lzk::loadRecord<Lzk::tBiquad>(view.rawBiquad(r));
        if (biquad.flags >= (Lzk::tBiquad::ValidFlag | Lzk::tBiquad::IsEqFlag))
            Bin::readEQ(*item.createChild(u"eq"), biquad);
    }
}

void refuseEqBeyond(const TreeItem &item, int counter, int capacity)
{
    if (counter >= capacity)
        refuseBeyond(item, QStringLiteral("biquads"), counter + 1, capacity);
}

} // namespace

void writeInput(const TreeItem &input,
                InputBlock view,
                const AddressSchemer &schemer,
                const ChildWriter &callback)
{
    view.setStatusFlag(tInput::PresentFlag, true);
    int eqCounter = Bin::countFilterBiquads(input);
    for (const TreeItem *child : input.children()) {
        const QString &tag = child->xmlTag();
        if (tag == u"eq") {
            refuseEqBeyond(input, eqCounter, schemer.nBiquadsInput());
            writeBiquad(view.rawBiquad(eqCounter++), *child);
        } else if (tag == u"nr") {
        } else if (tag == u"gain") {
            view.setGain(Bin::exportField<quint16>(input, tag));
        } else if (tag == u"delay") {
            view.setDelay(Bin::exportField<quint16>(input, tag));
        } else if (tag == u"mute") {
            view.setStatusFlag(tInput::MuteFlag, Bin::exportFlag(input, tag));
        } else if (tag == u"highpass") {
            view.setStatusFlag(tInput::HighpassFlag, Bin::exportFlag(input, tag));
        } else if (tag == u"attenuate") {
            view.setStatusFlag(tInput::AttenuateFlag, Bin::exportFlag(input, tag));
        } else if (tag == u"phantom-power") {
            view.setStatusFlag(tInput::PhantomPowerFlag, Bin::exportFlag(input, tag));
        } else if (tag == u"phase-inversion") {
            view.setStatusFlag(tInput::PhaseInversionFlag, Bin::exportFlag(input, tag));
        } else if (!callback(tag, *child)) {
            qCWarning(lcBinary).noquote()
                << QStringLiteral("Ignoring item with tag \"%1\" (child of input)").arg(tag);
        }
    }
}

void writeOutput(const TreeItem &output,
                 OutputBlock view,
                 const AddressSchemer &schemer,
                 const ChildWriter &callback)
{
    view.setStatusFlag(tOutput::PresentFlag, true);
    int eqCounter = Bin::countFilterBiquads(output);
    for (const TreeItem *child : output.children()) {
        const QString &tag = child->xmlTag();
        if (tag == u"eq") {
            refuseEqBeyond(output, eqCounter, schemer.nBiquadsOutput());
            writeBiquad(view.rawBiquad(eqCounter++), *child);
        } else if (tag == u"nr") {
        } else if (tag == u"gain") {
            view.setGain(Bin::exportField<quint16>(output, tag));
        } else if (tag == u"mute") {
            view.setStatusFlag(tOutput::MuteFlag, Bin::exportFlag(output, tag));
        } else if (tag == u"maxv") {
            view.setMaxV(Bin::exportField<quint16>(output, tag));
        } else if (tag == u"maxw") {
            view.setMaxW(Bin::exportField<quint16>(output, tag));
        } else if (tag == u"name") {
            view.setName(child->value().toString());
        } else if (tag == u"delay") {
            view.setDelay(Bin::exportField<quint16>(output, tag));
        } else if (tag == u"extgain") {
            view.setExtGain(Bin::exportField<quint16>(output, tag));
        } else if (tag == u"impedance") {
            view.setImpedance(Bin::exportField<quint16>(output, tag));
        } else if (tag == u"phase-inversion") {
            view.setStatusFlag(tOutput::PhaseInversionFlag, Bin::exportFlag(output, tag));
        } else if (tag == u"ignoredbypowerlimiter") {
            view.setStatusFlag(tOutput::IgnoredByPowerLimiterFlag, Bin::exportFlag(output, tag));
        } else if (!callback(tag, *child)) {
            ignoreDebug(tag, "output");
        }
    }
}

void readInputEqs(int count, const InputBlock &view, TreeItem &input)
{
    readEqs(count, view, input);
}

void readOutputEqs(int count, const OutputBlock &view, TreeItem &output)
{
    readEqs(count, view, output);
}

PresetBinaryFileMapper::PresetBinaryFileMapper(const Lzk::PresetDescription *description)
    : BinaryMapperBase(description)
{}

AddressSchemer PresetBinaryFileMapper::schemerForPreset(const Lzk::DPreset &preset) const
{
    const int nOutputs = Lzk::TreeItemAddressHelper::nOutputs(&preset);
    if (nOutputs > maxOutputsPerImage)
        throw Lzk::TreeExportFailure(
            QStringLiteral("Preset has %1 outputs; an image holds at most %2")
                .arg(nOutputs)
                .arg(maxOutputsPerImage));
    return AddressSchemer(*presetDescription(), quint8(nOutputs));
}

std::unique_ptr<Lzk::DPreset> PresetBinaryFileMapper::createDevicePreset() const
{
    return std::make_unique<Lzk::DPreset>(presetDescription());
}

void PresetBinaryFileMapper::mapFileToPreset(Lzk::DPreset &preset, const File &file) const
{
    const Lzk::FileBlock header = file.fileBlock();
    const DeviceBlock device = file.deviceBlock();
    if (!(header.flags() & Lzk::tFile::FileValidFlag))
        throw Lzk::TreeImportFailure(QStringLiteral("File not valid"));
    if (header.flags() & Lzk::tFile::BiquadsCalculatedFlag)
        throw Lzk::TreeImportFailure(QStringLiteral("Biquads already calculated"));
    std::unique_ptr<TreeItem> deviceItem = buildTreeFromFile(header, device);
    preset.replaceDeviceItem(std::move(deviceItem));
    preset.setPresetTypeId(header.presetTypeId());
}

std::unique_ptr<TreeItem> PresetBinaryFileMapper::newDeviceItem(const Lzk::FileBlock &header,
                                                                const DeviceBlock &device) const
{
    qCDebug(lcBinary) << "Reading binary file version" << header.fileVersion() << "...";
    const Lzk::TreeItemDescription *deviceDescription
        = presetDescription()->itemDescriptionByXmlTag(QStringLiteral("device"));
    if (!deviceDescription)
        throw Lzk::TreeImportFailure(QStringLiteral("The description has no device item"));
    checkBandLimiterBiquads(device);
    if (header.nLimiterOutput() > AddressSchemer::bandLimitersPerOutput)
        throw Lzk::TreeImportFailure(
            QStringLiteral("%1 band limiters per output exceed the %2 of the family")
                .arg(header.nLimiterOutput())
                .arg(AddressSchemer::bandLimitersPerOutput));
    return std::make_unique<TreeItem>(deviceDescription, true, nullptr);
}

void PresetBinaryFileMapper::readHardwareInputs(const DeviceBlock &device,
                                                TreeItem &item,
                                                QStringView inputTypeTag) const
{
    item.removeAllChildrenWithTag(u"xhardwareinput");
    for (int k = 0; k < device.nHardwareInputs(); ++k) {
        const auto record = Lzk::loadRecord<Lzk::tHardwareInput>(device.hardwareInput(k));
        TreeItem *hw = item.createChild(u"xhardwareinput");
        Bin::importField(*hw, u"gain", record.gain);
        Bin::importField(*hw, inputTypeTag, record.inputType);
        Bin::importFlag(*hw, u"active", record.status & Lzk::tHardwareInput::ActiveFlag);
        Bin::importFlag(
            *hw, u"aesspdifswitch", record.status & Lzk::tHardwareInput::AesSpdifSwitchFlag);
        const int stereo = (record.status & Lzk::tHardwareInput::BothChannelsFlag)   ? 2
                           : (record.status & Lzk::tHardwareInput::RightChannelFlag) ? 1
                                                                                     : 0;
        Bin::importField(*hw, u"stereo-channel", stereo);
    }
}

void PresetBinaryFileMapper::readInputs(const Lzk::FileBlock &header,
                                        const DeviceBlock &device,
                                        TreeItem &item) const
{
    item.removeAllChildrenWithTag(u"input");
    for (int i = 0; i < header.nInputs(); ++i) {
        const InputBlock view = device.input(i);
        const quint16 status = view.status();
        if (!(status & tInput::PresentFlag))
            continue;
        TreeItem *input = item.createChild(u"input");
        Bin::importField(*input, u"delay", view.delay());
        Bin::importField(*input, u"gain", view.gain());
        Bin::importFlag(*input, u"mute", status & tInput::MuteFlag);
        Bin::importFlag(*input, u"phase-inversion", status & tInput::PhaseInversionFlag);
        Bin::importFlag(*input, u"attenuate", status & tInput::AttenuateFlag);
        input->setChildData(u"fir", QVariant::fromValue(view.fir()));
        if (header.fileVersion() >= 2) {
            Bin::importFlag(*input, u"pilot-active", status & tInput::PilotActiveFlag);
            Bin::importField(*input, u"pilot-frequency", view.pilotFrequency());
            Bin::importField(*input, u"pilot-threshold", view.pilotThreshold());
        }
        readInputEqs(header.nBiquadsInput(), view, *input);
    }
}

void PresetBinaryFileMapper::readOutputs(
    const Lzk::FileBlock &header,
    const DeviceBlock &device,
    TreeItem &item,
    const std::function<void(const OutputBlock &, TreeItem &)> &readVariantFields) const
{
    item.removeAllChildrenWithTag(u"output");
    for (int o = 0; o < header.nOutputs(); ++o) {
        const OutputBlock view = device.output(o);
        const quint16 status = view.status();
        if (!(status & tOutput::PresentFlag))
            continue;
        TreeItem *output = item.createChild(u"output");
        output->setChildData(u"name", view.name());
        Bin::importField(*output, u"delay", view.delay());
        Bin::importField(*output, u"maxw", view.maxW());
        Bin::importField(*output, u"maxv", view.maxV());
        Bin::importField(*output, u"impedance", view.impedance());
        Bin::importFlag(*output, u"mute", status & tOutput::MuteFlag);
        output->setChildData(u"fir", QVariant::fromValue(view.fir()));
        readVariantFields(view, *output);
        readOutputEqs(header.nBiquadsOutput(), view, *output);
        if (header.fileVersion() != 0)
            readBandLimiters(header, device, view, *output);
    }
}

std::unique_ptr<TreeItem> PresetBinaryFileMapper::buildTreeFromFile(const Lzk::FileBlock &header,
                                                                    const DeviceBlock &device) const
{
    auto item = newDeviceItem(header, device);
    Bin::importField(*item, u"samplerate", device.sampleRate());
    item->setChildData(u"name", device.name());
    Bin::importField(*item, u"algorithm-id", device.algorithmId());
    Bin::importField(*item, u"algorithm-version", device.algorithmVersion());
    item->setChildData(u"beam-blob", device.beamBlob());
    readLimiter(*item->child(u"powerlimiter", 0),
                Lzk::loadRecord<Lzk::tLimiter>(device.rawLimiter()));
    readHardwareInputs(device, *item, u"jx-inputtype");
    readInputs(header, device, *item);
    readOutputs(header, device, *item, [](const OutputBlock &view, TreeItem &output) {
        Bin::importField(output, u"extgain", view.extGain());
        Bin::importFlag(
            output, u"ignoredbypowerlimiter", view.status() & tOutput::IgnoredByPowerLimiterFlag);
    });
    return item;
}

void PresetBinaryFileMapper::readBandLimiters(const Lzk::FileBlock &header,
                                              const DeviceBlock &device,
                                              const OutputBlock &view,
                                              TreeItem &output) const
{
    int nPeak = 0;
    int nRms = 0;
    for (int b = 0; b < header.nLimiterOutput(); ++b) {
        const Lzk::BandLimiterBlock block = view.bandLimiter(b);
        switch (block.limiterType()) {
        case Lzk::LimiterType::Peak:
            Bin::readBandLimiter(*output.child(u"band-peaklimiter", nPeak++),
                                 block,
                                 device.nBiquadsBandLimiterOutput());
            break;
        case Lzk::LimiterType::Rms:
            Bin::readBandLimiter(*output.child(u"band-rmslimiter", nRms++),
                                 block,
                                 device.nBiquadsBandLimiterOutput());
            break;
        default:
            qCWarning(lcBinary)
                << "Could not identify type of limiter! I will skip this outputItem!";
            break;
        }
    }
}

void PresetBinaryFileMapper::checkBandLimiterBiquads(const DeviceBlock &device) const
{
    if (device.nBiquadsBandLimiterOutput() > AddressSchemer::biquadsPerBandLimiter)
        throw Lzk::TreeImportFailure(
            QStringLiteral("%1 biquads per band limiter exceed the %2 of the family")
                .arg(device.nBiquadsBandLimiterOutput())
                .arg(AddressSchemer::biquadsPerBandLimiter));
}

void PresetBinaryFileMapper::checkFits(const TreeItem &device, const AddressSchemer &schemer) const
{
    const struct
    {
        const char16_t *tag;
        const char *what;
        int capacity;
    } limits[] = {
        {u"input", "inputs", schemer.nInputs()},
        {u"xhardwareinput", "hardware inputs", schemer.nHardwareInputs()},
        {u"output", "outputs", schemer.nOutputs()},
        {u"beam-parameter", "beam parameters", schemer.nBeams()},
        {u"mount-angle", "mount angles", schemer.nMountAngles()},
    };
    for (const auto &limit : limits)
        refuseBeyond(device,
                     QString::fromLatin1(limit.what),
                     device.childCountByXmlTag(limit.tag),
                     limit.capacity);
    if (const TreeItem *name = device.childOrNull(u"name", 0))
        checkTextFits(name->value().toString(), AddressSchemer::nameSize, QStringLiteral("name"));

    for (const TreeItem *input : device.childrenByXmlTag(u"input")) {
        refuseBeyond(*input,
                     QStringLiteral("biquads"),
                     Bin::countFilterBiquads(*input) + input->childCountByXmlTag(u"eq"),
                     schemer.nBiquadsInput());
        refuseBeyond(*input,
                     QStringLiteral("limiters"),
                     countLimiters(*input, u"peaklimiter", u"rmslimiter"),
                     schemer.nLimiterInput());
        if (const TreeItem *fir = input->childOrNull(u"fir", 0))
            checkFirFits(coefficientsOf(*fir).size(), AddressSchemer::inputFirCoefficients);
    }
    for (const TreeItem *output : device.childrenByXmlTag(u"output")) {
        refuseBeyond(*output,
                     QStringLiteral("biquads"),
                     Bin::countFilterBiquads(*output) + output->childCountByXmlTag(u"eq"),
                     schemer.nBiquadsOutput());
        refuseBeyond(*output,
                     QStringLiteral("band limiters"),
                     countLimiters(*output, u"band-peaklimiter", u"band-rmslimiter"),
                     schemer.nLimiterOutput());
        for (const TreeItem *child : output->children()) {
            if (child->xmlTag() == u"band-peaklimiter" || child->xmlTag() == u"band-rmslimiter")
                refuseBeyond(*child,
                             QStringLiteral("band-limiter biquads"),
                             child->childCountByXmlTag(u"eq"),
                             schemer.nBiquadsBandLimiter());
        }
        if (const TreeItem *name = output->childOrNull(u"name", 0))
            checkTextFits(
                name->value().toString(), AddressSchemer::nameSize, QStringLiteral("name"));
        if (const TreeItem *fir = output->childOrNull(u"fir", 0))
            checkFirFits(coefficientsOf(*fir).size(), AddressSchemer::outputFirCoefficients);
    }
}

void PresetBinaryFileMapper::writeInputItem(const TreeItem &input,
                                            InputBlock view,
                                            const AddressSchemer &schemer) const
{
    int nLimiters = 0;
    writeInput(input, view, schemer, [&](const QString &t, const TreeItem &c) {
        if (t == u"fir") {
            view.setFir(coefficientsOf(c));
        } else if (t == u"rmslimiter" || t == u"peaklimiter") {
            refuseBeyond(input, QStringLiteral("limiters"), nLimiters + 1, schemer.nLimiterInput());
            char *record = view.limiter(nLimiters++);
            auto limiter = Lzk::loadRecord<Lzk::tLimiter>(record);
            Bin::writeLimiter(c, limiter);
            Lzk::storeRecord(record, limiter);
        } else if (t == u"pilot-active") {
            view.setStatusFlag(tInput::PilotActiveFlag, Bin::exportFlag(input, t));
        } else if (t == u"pilot-frequency") {
            view.setPilotFrequency(Bin::exportField<quint16>(input, t));
        } else if (t == u"pilot-threshold") {
            view.setPilotThreshold(Bin::exportField<quint8>(input, t));
        } else {
            return false;
        }
        return true;
    });
}

void PresetBinaryFileMapper::writeOutputItem(const TreeItem &output,
                                             OutputBlock view,
                                             const AddressSchemer &schemer) const
{
    int nBandLimiters = 0;
    writeOutput(output, view, schemer, [&](const QString &t, const TreeItem &c) {
        if (t == u"band-peaklimiter" || t == u"band-rmslimiter") {
            refuseBeyond(output,
                         QStringLiteral("band limiters"),
                         nBandLimiters + 1,
                         schemer.nLimiterOutput());
            refuseBeyond(c,
                         QStringLiteral("band-limiter biquads"),
                         c.childCountByXmlTag(u"eq"),
                         schemer.nBiquadsBandLimiter());
            Lzk::BandLimiterBlock block = view.bandLimiter(nBandLimiters++);
            Bin::writeBandLimiter(c, block);
        } else if (t == u"fir") {
            view.setFir(coefficientsOf(c));
        } else {
            return false;
        }
        return true;
    });
}

void PresetBinaryFileMapper::writeDeviceLimiter(const TreeItem &limiter, const DeviceBlock &device)
{
    char *record = device.rawLimiter();
    auto raw = Lzk::loadRecord<Lzk::tLimiter>(record);
    Bin::writeLimiter(limiter, raw);
    Lzk::storeRecord(record, raw);
}

void PresetBinaryFileMapper::mapPresetToFile(const Lzk::DPreset &preset, File &file) const
{
    const TreeItem *deviceItem = preset.itemForAddress(Lzk::TIAddr{"device"});
    const AddressSchemer schemer = schemerForPreset(preset);
    checkFits(*deviceItem, schemer);
    if (const TreeItem *blob = deviceItem->childOrNull(u"beam-blob", 0))
        checkTextFits(
            blob->value().toString(), AddressSchemer::beamBlobSize, QStringLiteral("beam-blob"));

    Lzk::FileBlock header = file.fileBlock();
    DeviceBlock device = file.deviceBlock();
    header.setPresetTypeId(preset.presetTypeId());
    header.setFileVersion(fileVersion);

    for (const TreeItem *child : deviceItem->children()) {
        const QString &tag = child->xmlTag();
        if (tag == u"name") {
            device.setName(child->value().toString());
        } else if (tag == u"input") {
            writeInputItem(*child, device.input(child->position()), schemer);
        } else if (tag == u"output") {
            writeOutputItem(*child, device.output(child->position()), schemer);
        } else if (tag == u"beam-blob") {
            device.setBeamBlob(child->value().toString());
        } else if (tag == u"samplerate") {
            device.setSampleRate(Bin::exportField<quint8>(*deviceItem, tag));
        } else if (tag == u"algorithm-id") {
            device.setAlgorithmId(Bin::exportField<quint8>(*deviceItem, tag));
        } else if (tag == u"algorithm-version") {
            device.setAlgorithmVersion(Bin::exportField<quint8>(*deviceItem, tag));
        } else if (tag == u"powerlimiter") {
            writeDeviceLimiter(*child, device);
        } else if (tag == u"xhardwareinput") {
            writeHardwareInput(*child, device.hardwareInput(child->position()));
        } else {
            ignoreDebug(tag, "device");
        }
    }
    header.setFileValid();
}

void PresetBinaryFileMapper::writeHardwareInput(const TreeItem &item, char *record) const
{
    writeHardwareInputTyped(item, record, u"jx-inputtype");
}

void PresetBinaryFileMapper::writeHardwareInputTyped(const TreeItem &item,
                                                     char *record,
                                                     QStringView inputTypeTag)
{
    auto r = Lzk::loadRecord<Lzk::tHardwareInput>(record);
    r.status = Bin::withFlag<quint16>(
        r.status, Lzk::tHardwareInput::ActiveFlag, Bin::exportFlag(item, u"active"));
    r.status = Bin::withFlag<quint16>(r.status,
                                      Lzk::tHardwareInput::AesSpdifSwitchFlag,
                                      Bin::exportFlag(item, u"aesspdifswitch"));
    // Channel bits are only ever set: "Right" sets bit 2, "Left + Right" bit 3.
    const quint8 stereo = Bin::exportField<quint8>(item, u"stereo-channel", 2);
    if (stereo == 1)
        r.status |= Lzk::tHardwareInput::RightChannelFlag;
    else if (stereo == 2)
        r.status |= Lzk::tHardwareInput::BothChannelsFlag;
    r.gain = Bin::exportField<quint16>(item, u"gain");
    r.inputType = Bin::exportField<quint8>(item, inputTypeTag);
    Lzk::storeRecord(record, r);
}

} // namespace JxBin
