#include "daamppresetbinaryfilemapper.h"

#include <base/binary/binaryerrors.h>
#include <base/binary/itemfields.h>
#include <base/presettree/dpreset.h>
#include <base/presettree/presetdescription.h>
#include <base/presettree/tiaddr.h>
#include <base/presettree/treeitem.h>

namespace DAAmpBin {

using Lzk::TreeItem;
using Lzk::Bin::exportField;
using Lzk::Bin::exportFlag;
using Lzk::Bin::importField;
using Lzk::Bin::importFlag;

namespace {

const QString OperationModeTag = QStringLiteral("operation-mode");
const QString PowerSupplyTag = QStringLiteral("power-supply");
const QString InputTag = QStringLiteral("input");
const QString OutputTag = QStringLiteral("output");
const QString PowerCharacteristicTag = QStringLiteral("power-characteristic");

// A count the image has a slot for: within what the definition allows a parent, and never
// beyond the 8-bit header field. Checked before the image is made, so nothing is half written.
quint8 checkedCount(const Lzk::PresetDescription &description,
                    const QString &parentTag,
                    const QString &childTag,
                    int count,
                    bool mayBeEmpty)
{
    const int maximum = std::min(description.nMaxChildren(parentTag, childTag), 255);
    if (count > maximum || (!mayBeEmpty && count == 0))
        throw Lzk::TreeExportFailure(
            QStringLiteral("%1 \"%2\" items in \"%3\" do not fit the image (%4 to %5)")
                .arg(count)
                .arg(childTag, parentTag)
                .arg(mayBeEmpty ? 0 : 1)
                .arg(maximum));
    return quint8(count);
}

QString textOf(const TreeItem &item, QStringView tag)
{
    return item.childData(tag, 0).toString();
}

} // namespace

PresetBinaryFileMapper::PresetBinaryFileMapper(const Lzk::PresetDescription *description)
    : BinaryMapperBase(description)
{}

int PresetBinaryFileMapper::nPowerCharacteristics() const
{
    return presetDescription()->nMaxChildren(OutputTag, PowerCharacteristicTag);
}

AddressSchemer PresetBinaryFileMapper::schemerForPreset(const Lzk::DPreset &preset) const
{
    const Lzk::PresetDescription &description = *presetDescription();
    const TreeItem *device = preset.deviceItem();
    const QList<TreeItem *> modes = device->childrenByXmlTag(OperationModeTag);
    const quint8 nModes
        = checkedCount(description, device->xmlTag(), OperationModeTag, int(modes.size()), false);
    const quint8 nSupplies = checkedCount(description,
                                          device->xmlTag(),
                                          PowerSupplyTag,
                                          device->childCountByXmlTag(PowerSupplyTag),
                                          false);
    quint8 nMaxInputs = 0;
    quint8 nMaxOutputs = 0;
    for (const TreeItem *mode : modes) {
        nMaxInputs = std::max(
            nMaxInputs,
            checkedCount(
                description, OperationModeTag, InputTag, mode->childCountByXmlTag(InputTag), true));
        nMaxOutputs = std::max(nMaxOutputs,
                               checkedCount(description,
                                            OperationModeTag,
                                            OutputTag,
                                            mode->childCountByXmlTag(OutputTag),
                                            true));
        for (const TreeItem *output : mode->childrenByXmlTag(OutputTag))
            checkedCount(description,
                         OutputTag,
                         PowerCharacteristicTag,
                         output->childCountByXmlTag(PowerCharacteristicTag),
                         true);
    }
    return AddressSchemer(description, nModes, nSupplies, nMaxInputs, nMaxOutputs);
}

std::unique_ptr<Lzk::DPreset> PresetBinaryFileMapper::createDevicePreset() const
{
    return std::make_unique<Lzk::DPreset>(presetDescription());
}

void PresetBinaryFileMapper::mapFileToPreset(Lzk::DPreset &preset, const File &file) const
{
    const Lzk::FileBlock header = file.fileBlock();
    const DeviceBlock deviceBlock = file.deviceBlock();
    TreeItem *device = preset.deviceItem();

    preset.setPresetTypeId(header.presetTypeId());
    device->setChildData(u"name", deviceBlock.name());
    device->setChildData(u"amp-id", deviceBlock.ampId());

    const int nModes = header.nUnits();
    const int nSupplies = header.nLimiterInput();
    const Lzk::TIAddr deviceAddress{"device"};
    preset.setNChildren(deviceAddress, OperationModeTag, nModes);
    for (int m = 0; m < nModes; ++m)
        readOpMode(*device->child(OperationModeTag, m), deviceBlock.operationMode(m), header);
    preset.setNChildren(deviceAddress, PowerSupplyTag, nSupplies);
    for (int p = 0; p < nSupplies; ++p)
        readPowerSupply(*device->child(PowerSupplyTag, p), deviceBlock.powerSupply(p));
}

void PresetBinaryFileMapper::readOpMode(TreeItem &item,
                                        OperationModeBlock mode,
                                        Lzk::FileBlock header) const
{
    item.setChildData(u"amp-mode-id", mode.ampModeId());
    item.removeAllChildrenWithTag(InputTag);
    item.removeAllChildrenWithTag(OutputTag);
    // A record without its valid bit ends the list.
    for (int i = 0; i < header.nInputs(); ++i) {
        const InputBlock input = mode.input(i);
        if (!input.isValid())
            break;
        readInput(*item.createChild(InputTag), input);
    }
    for (int i = 0; i < header.nOutputs(); ++i) {
        const OutputBlock output = mode.output(i);
        if (!output.isValid())
            break;
        readOutput(*item.createChild(OutputTag), output);
    }
}

void PresetBinaryFileMapper::readInput(TreeItem &item, InputBlock input) const
{
    importField(item, u"sensitivity", input.sensitivity());
    importField(item, u"output-ref", input.outputRef());
    importField(item, u"power-supply-ref", input.powerSupplyRef());
    item.setChildData(u"channel-tag", input.channelTag());
    importFlag(item, u"phase-inversion", input.isPhaseInversion());
}

void PresetBinaryFileMapper::readOutput(TreeItem &item, OutputBlock output) const
{
    importField(item, u"max-v-peak", output.maxVPeak());
    importField(item, u"max-a-peak", output.maxAPeak());
    importField(item, u"extgain", output.extgain());
    item.setChildData(u"channel-tag", output.channelTag());
    item.removeAllChildrenWithTag(PowerCharacteristicTag);
    const int n = nPowerCharacteristics();
    for (int k = 0; k < n; ++k) {
        const Lzk::tPowerCharacteristic record = output.powerCharacteristic(k);
        if (!(record.flags & Lzk::tPowerCharacteristic::ValidFlag))
            break;
        TreeItem *characteristic = item.createChild(PowerCharacteristicTag);
        importField(*characteristic, u"impedance", record.impedance);
        importField(*characteristic, u"maxw", record.maxPower);
    }
}

void PresetBinaryFileMapper::readPowerSupply(TreeItem &item, PowerSupplyBlock supply) const
{
    importField(item, u"maxw", supply.maxw());
    const PowerlimiterBlock limiter = supply.powerlimiter();
    TreeItem &limiterItem = *item.child(u"powerlimiter", 0);
    importField(limiterItem, u"timeconstant", limiter.timeconstant());
    importField(limiterItem, u"powerthreshold", limiter.powerthreshold());
    importField(limiterItem, u"shut-down-temperature", limiter.shutDownTemperature());
    importField(limiterItem, u"start-temp-lim-temperature", limiter.startTempLimTemperature());
    importFlag(limiterItem, u"active", limiter.isActive());
    importFlag(limiterItem, u"temp-mon-active", limiter.isTempMonActive());
}

void PresetBinaryFileMapper::mapPresetToFile(const Lzk::DPreset &preset, File &file) const
{
    Lzk::FileBlock header = file.fileBlock();
    DeviceBlock deviceBlock = file.deviceBlock();
    const TreeItem *device = preset.deviceItem();

    header.setPresetTypeId(preset.presetTypeId());
    header.setFileVersion(0);
    deviceBlock.setName(textOf(*device, u"name"));
    deviceBlock.setAmpId(textOf(*device, u"amp-id"));

    const int nModes = header.nUnits();
    const int nSupplies = header.nLimiterInput();
    for (int m = 0; m < nModes; ++m)
        writeOpMode(*device->child(OperationModeTag, m), deviceBlock.operationMode(m));
    for (int p = 0; p < nSupplies; ++p)
        writePowerSupply(*device->child(PowerSupplyTag, p), deviceBlock.powerSupply(p));
    header.setFileValid();
}

void PresetBinaryFileMapper::writeOpMode(const TreeItem &item, OperationModeBlock mode) const
{
    mode.setAmpModeId(textOf(item, u"amp-mode-id"));
    const QList<TreeItem *> inputs = item.childrenByXmlTag(InputTag);
    for (int i = 0; i < inputs.size(); ++i)
        writeInput(*inputs.at(i), mode.input(i));
    const QList<TreeItem *> outputs = item.childrenByXmlTag(OutputTag);
    for (int i = 0; i < outputs.size(); ++i)
        writeOutput(*outputs.at(i), mode.output(i));
}

void PresetBinaryFileMapper::writeInput(const TreeItem &item, InputBlock input) const
{
    input.setValid(true);
    input.setSensitivity(exportField<quint16>(item, u"sensitivity"));
    input.setOutputRef(exportField<quint8>(item, u"output-ref"));
    input.setPowerSupplyRef(exportField<quint8>(item, u"power-supply-ref"));
    input.setChannelTag(textOf(item, u"channel-tag"));
    input.setPhaseInversion(exportFlag(item, u"phase-inversion"));
}

void PresetBinaryFileMapper::writeOutput(const TreeItem &item, OutputBlock output) const
{
    output.setValid(true);
    // The item allows up to 6550 V, the field 655.35 V: a higher limit is clamped to the
    // field with a warning; a lower voltage limit only protects the amplifier more.
    output.setMaxVPeak(exportField<quint16>(item, u"max-v-peak"));
    output.setMaxAPeak(exportField<quint16>(item, u"max-a-peak"));
    output.setExtgain(exportField<quint16>(item, u"extgain"));
    output.setChannelTag(textOf(item, u"channel-tag"));
    const QList<TreeItem *> characteristics = item.childrenByXmlTag(PowerCharacteristicTag);
    for (int k = 0; k < characteristics.size(); ++k) {
        Lzk::tPowerCharacteristic record = output.powerCharacteristic(k);
        record.impedance = exportField<quint16>(*characteristics.at(k), u"impedance");
        record.maxPower = exportField<quint16>(*characteristics.at(k), u"maxw");
        record.flags |= Lzk::tPowerCharacteristic::ValidFlag;
        output.setPowerCharacteristic(k, record);
    }
}

void PresetBinaryFileMapper::writePowerSupply(const TreeItem &item, PowerSupplyBlock supply) const
{
    supply.setMaxw(exportField<quint16>(item, u"maxw"));
    PowerlimiterBlock limiter = supply.powerlimiter();
    const TreeItem &limiterItem = *item.child(u"powerlimiter", 0);
    limiter.setTimeconstant(exportField<quint16>(limiterItem, u"timeconstant"));
    limiter.setPowerthreshold(exportField<quint16>(limiterItem, u"powerthreshold"));
    limiter.setShutDownTemperature(exportField<quint8>(limiterItem, u"shut-down-temperature"));
    limiter.setStartTempLimTemperature(
        exportField<quint8>(limiterItem, u"start-temp-lim-temperature"));
    limiter.setActive(exportFlag(limiterItem, u"active"));
    limiter.setTempMonActive(exportFlag(limiterItem, u"temp-mon-active"));
}

} // namespace DAAmpBin
