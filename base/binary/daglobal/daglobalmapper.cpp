#include "daglobalmapper.h"

#include "daglobalspecs.h"

#include <base/binary/binaryerrors.h>
#include <base/binary/dspblockcodecs.h>
#include <base/binary/itemfields.h>
#include <base/binary/textfields.h>
#include <base/core/logging.h>
#include <base/presettree/dpreset.h>
#include <base/presettree/tiaddr.h>
#include <base/presettree/treeitem.h>
#include <base/presettree/treeitemaddresshelper.h>
#include <base/presettree/treeitemdescription.h>

#include <algorithm>
#include <bit>

namespace DAGlobalBin {

using Lzk::TreeExportFailure;
using Lzk::TreeItem;
using namespace Lzk::Bin;

namespace {

// A colour's device integer is its 32-bit ARGB value, which an int holds only as a pattern.
quint32 exportColour(const TreeItem &input)
{
    return std::bit_cast<quint32>(int(childBinaryValue(input, u"colour")));
}

void importColour(TreeItem &input, quint32 colour)
{
    input.child(u"colour", 0)->setDataFromBinaryImported(std::bit_cast<int>(colour));
}

} // namespace

PresetBinaryFileMapper::PresetBinaryFileMapper(const Lzk::PresetDescription *description)
    : BinaryMapperBase(description)
{}

AddressSchemer PresetBinaryFileMapper::schemerForPreset(const Lzk::DPreset &preset) const
{
    const TreeItem &device = *preset.deviceItem();
    const int nOutputs = device.childCountByXmlTag(u"output");
    const int nInputs = device.childCountByXmlTag(u"input");
    // Surplus inputs would land on the output records.
    if (nInputs > nOutputs)
        throw TreeExportFailure(
            QStringLiteral("More inputs (%1) than outputs (%2) do not fit into the image")
                .arg(nInputs)
                .arg(nOutputs));
    if (nOutputs > 0xFF)
        throw TreeExportFailure(QStringLiteral("Too many outputs for the image: %1").arg(nOutputs));
    const int nBiquads
        = presetDescription()->nMaxChildren(QStringLiteral("input"), QStringLiteral("eq"));
    for (const TreeItem *input : device.childrenByXmlTag(u"input")) {
        const int nEqs = input->childCountByXmlTag(u"eq");
        if (nEqs > nBiquads)
            throw TreeExportFailure(
                QStringLiteral("Max number of biquads per input (%1) exceeded: %2")
                    .arg(nBiquads)
                    .arg(nEqs));
    }

    const Lzk::DeviceSpecMini spec = preset.contextMiniSpec();
    const auto nAmpsMax = quint8(std::clamp(Lzk::maxAmpCount(spec), 0, 0xFF));
    const auto nAmps = quint8(std::min<int>(device.childCountByXmlTag(u"amp"), nAmpsMax));
    qCDebug(lcBinary).nospace() << "Building schemer for " << spec.fullModelId()
                                << ", nAmpsMax=" << nAmpsMax << ", nAmps=" << nAmps;
    return AddressSchemer(
        *presetDescription(), quint8(nOutputs), quint8(nOutputs), nAmps, nAmpsMax);
}

std::unique_ptr<Lzk::DPreset> PresetBinaryFileMapper::createDevicePreset() const
{
    return std::make_unique<Lzk::DPreset>(presetDescription());
}

void PresetBinaryFileMapper::mapPresetToFile(const Lzk::DPreset &preset, File &file) const
{
    const TreeItem &device = *preset.deviceItem();
    DeviceBlock deviceBlock = file.deviceBlock();
    deviceBlock.setName(Lzk::TreeItemAddressHelper::readPresetName(&preset));
    deviceBlock.setSamplerate(exportField<quint8>(device, u"samplerate"));
    deviceBlock.setAnalogGain(exportField<quint16>(device, u"analog-gain"));
    deviceBlock.setAesGain(exportField<quint16>(device, u"aes-gain"));
    deviceBlock.setUltimoGain(exportField<quint16>(device, u"ultimo-gain"));
    deviceBlock.setFallbackToAnalog(exportFlag(device, u"fallback-to-analog"));
    deviceBlock.setFallbackToAes(exportFlag(device, u"fallback-to-aes"));

    Lzk::FileBlock header = file.fileBlock();
    header.setPresetTypeId(preset.presetTypeId());
    header.setFileVersion(0);

    const QList<int> inputRefs = Lzk::TreeItemAddressHelper::readList<int>(
        &preset, Lzk::TIBAddr{"device", "output", Lzk::TIBAddr::Wildcard{}, "input-ref"});

    const QList<TreeItem *> outputs = device.childrenByXmlTag(u"output");
    for (int i = 0; i < outputs.size(); ++i) {
        OutputBlock block = deviceBlock.output(i);
        for (const TreeItem *child : outputs.at(i)->children()) {
            const QString &tag = child->xmlTag();
            if (tag == u"mute")
                block.setMute(child->value().toBool());
            else if (tag == u"amp-ref")
                block.setAmpRef(quint8(itemFieldValue(*child, 8)));
            else if (tag == u"input-ref")
                block.setInputRef(quint8(itemFieldValue(*child, 8)));
            else if (tag == u"amp-channel")
                block.setAmpChannel(quint8(itemFieldValue(*child, 8)));
            else if (tag == u"speaker-component-channel-id")
                block.setSpeakerComponentChannelId(quint8(itemFieldValue(*child, 8)));
            else if (tag != u"solo")
                qCWarning(lcBinary) << "Ignoring item with tag" << tag << "(child of output)";
        }
    }

    const QList<TreeItem *> inputs = device.childrenByXmlTag(u"input");
    for (int i = 0; i < inputs.size(); ++i)
        writeInput(*inputs.at(i), deviceBlock.input(i), inputRefs.contains(i));

    const QList<TreeItem *> amps = device.childrenByXmlTag(u"amp");
    for (int j = 0; j < deviceBlock.nAmps() && j < amps.size(); ++j) {
        char *raw = deviceBlock.rawAmp(j);
        auto record = Lzk::loadRecord<Lzk::tAmp>(raw);
        writeTextField(record.ampId, amps.at(j)->childData(u"amp-id", 0).toString(), u"amp-id");
        record.opMode = exportField<quint8>(*amps.at(j), u"op-mode");
        Lzk::storeRecord(raw, record);
    }

    header.setFileValid();
}

void PresetBinaryFileMapper::writeInput(const TreeItem &input, InputBlock block, bool inUse) const
{
    int slot = 0;
    for (const TreeItem *child : input.children()) {
        const QString &tag = child->xmlTag();
        const bool on = child->value().toBool();
        if (tag == u"eq") {
            Lzk::tBiquad record{};
            writeEQ(*child, record);
            Lzk::storeRecord(block.rawBiquad(slot++), record);
        } else if (tag == u"name") {
            block.setName(child->value().toString());
        } else if (tag == u"gain") {
            block.setGain(quint16(itemFieldValue(*child, 16)));
        } else if (tag == u"mute") {
            block.setMute(on);
        } else if (tag == u"colour") {
            block.setColour(exportColour(input));
        } else if (tag == u"delay192") {
            block.setDelay192(quint32(itemFieldValue(*child, 32)));
        } else if (tag == u"bypass-eq") {
            block.setBypassEq(on);
        } else if (tag == u"inputtype") {
            block.setInputtype(quint8(itemFieldValue(*child, 8)));
        } else if (tag == u"bypass-delay") {
            block.setBypassDelay(on);
        } else if (tag == u"phase-inversion") {
            block.setPhaseInversion(itemFieldValue(*child, 1) != 0);
        } else if (tag == u"speaker-preset-ref") {
            char *raw = block.rawSpeakerPresetRef();
            auto record = Lzk::loadRecord<Lzk::tSpeakerPresetRef>(raw);
            writeTextField(record.productLineId,
                           child->childData(u"product-line-id", 0).toString(),
                           u"product-line-id");
            writeTextField(record.speakerComponentId,
                           child->childData(u"speaker-component-id", 0).toString(),
                           u"speaker-component-id");
            writeTextField(
                record.presetId, child->childData(u"preset-id", 0).toString(), u"preset-id");
            Lzk::storeRecord(raw, record);
        } else if (tag != u"solo") {
            qCWarning(lcBinary) << "Ignoring item with tag" << tag << "(child of input)";
        }
    }
    block.setValid(true);
    block.setInUse(inUse);
}

void PresetBinaryFileMapper::mapFileToPreset(Lzk::DPreset &preset, const File &file) const
{
    const Lzk::FileBlock header = file.fileBlock();
    const DeviceBlock deviceBlock = file.deviceBlock();
    TreeItem &device = *preset.deviceItem();
    preset.setPresetTypeId(header.presetTypeId());

    device.setChildData(u"name", deviceBlock.name());
    importField(device, u"analog-gain", deviceBlock.analogGain());
    importField(device, u"aes-gain", deviceBlock.aesGain());
    importField(device, u"ultimo-gain", deviceBlock.ultimoGain());
    importField(device, u"samplerate", deviceBlock.samplerate());
    importFlag(device, u"fallback-to-analog", deviceBlock.isFallbackToAnalog());
    importFlag(device, u"fallback-to-aes", deviceBlock.isFallbackToAes());

    const Lzk::TIAddr deviceAddress{"device"};
    preset.setNChildren(deviceAddress, QStringLiteral("input"), 0);
    for (int i = 0; i < header.nInputs(); ++i) {
        const InputBlock block = deviceBlock.input(i);
        if (block.isValid())
            readInput(*device.createChild(u"input"), block, header.nBiquadsInput());
    }

    const int nOutputs = header.nOutputs();
    preset.setNChildren(deviceAddress, QStringLiteral("output"), nOutputs);
    const QList<TreeItem *> outputs = device.childrenByXmlTag(u"output");
    for (int i = 0; i < nOutputs; ++i) {
        TreeItem &output = *outputs.at(i);
        const OutputBlock block = deviceBlock.output(i);
        importField(output, u"speaker-component-channel-id", block.speakerComponentChannelId());
        importField(output, u"input-ref", block.inputRef());
        importField(output, u"amp-ref", block.ampRef());
        importField(output, u"amp-channel", block.ampChannel());
        importFlag(output, u"mute", block.isMute());
    }

    device.removeAllChildrenWithTag(u"amp");
    for (int j = 0; j < deviceBlock.nAmps(); ++j) {
        const auto record = Lzk::loadRecord<Lzk::tAmp>(deviceBlock.rawAmp(j));
        const QString ampId = readTextField(record.ampId);
        TreeItem &amp = *device.createChild(u"amp");
        amp.setChildData(u"amp-id", ampId);
        importField(amp, u"op-mode", record.opMode);
    }
}

void PresetBinaryFileMapper::readInput(TreeItem &input, const InputBlock &block, int nBiquads) const
{
    input.setChildData(u"name", block.name());
    importColour(input, block.colour());
    importField(input, u"gain", block.gain());
    importField(input, u"delay192", block.delay192());
    importFlag(input, u"mute", block.isMute());
    importFlag(input, u"bypass-delay", block.isBypassDelay());
    importFlag(input, u"bypass-eq", block.isBypassEq());
    importFlag(input, u"phase-inversion", block.isPhaseInversion());
    importField(input, u"inputtype", block.inputtype());

    TreeItem &ref = *input.child(u"speaker-preset-ref", 0);
    const auto record = Lzk::loadRecord<Lzk::tSpeakerPresetRef>(block.rawSpeakerPresetRef());
    ref.setChildData(u"product-line-id", readTextField(record.productLineId));
    ref.setChildData(u"speaker-component-id", readTextField(record.speakerComponentId));
    ref.setChildData(u"preset-id", readTextField(record.presetId));

    input.removeAllChildrenWithTag(u"eq");
    for (int k = 0; k < nBiquads; ++k) {
        const auto biquad = Lzk::loadRecord<Lzk::tBiquad>(block.rawBiquad(k));
        if (biquad.flags >= (Lzk::tBiquad::ValidFlag | Lzk::tBiquad::IsEqFlag))
            readEQ(*input.createChild(u"eq"), biquad);
    }
}

} // namespace DAGlobalBin
