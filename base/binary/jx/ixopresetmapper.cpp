#include "ixopresetmapper.h"

#include <base/binary/binaryerrors.h>
#include <base/binary/dspblockcodecs.h>
#include <base/binary/itemfields.h>
#include <base/core/logging.h>
#include <base/presettree/dpreset.h>
#include <base/presettree/tiaddr.h>
#include <base/presettree/treeitem.h>

#include <limits>

namespace JxBin {

using Lzk::TreeItem;
namespace Bin = Lzk::Bin;

namespace {

// The tilt is the one signed beam field: clamped to int16 like the unsigned fields are to
// theirs, so a legal value never wraps.
qint16 beamTiltField(const TreeItem &beam)
{
    const TreeItem &tilt = *beam.child(u"beam-tilt", 0);
    const qint64 value = Bin::childBinaryValue(beam, u"beam-tilt");
    constexpr qint64 low = std::numeric_limits<qint16>::min();
    constexpr qint64 high = std::numeric_limits<qint16>::max();
    if (value >= low && value <= high)
        return qint16(value);
    if (!tilt.hasLegalValue())
        throw Lzk::TreeExportFailure(
            QStringLiteral("Value %1 of \"beam-tilt\" does not fit into 16 bits").arg(value));
    const qint16 clamped = value < low ? qint16(low) : qint16(high);
    qCWarning(lcBinary).noquote()
        << QStringLiteral("Value %1 of \"beam-tilt\" at %2 clamped to %3 to fit into 16 bits")
               .arg(value)
               .arg(tilt.addressInPreset().toString())
               .arg(clamped);
    return clamped;
}

// A beam item states its focus either way; the reciprocal form wins where both exist.
QStringView focusTag(const TreeItem &beam)
{
    return beam.hasChild(u"beam-reciprocal-focus") ? QStringView(u"beam-reciprocal-focus")
                                                   : QStringView(u"beam-focus");
}

} // namespace

AddressSchemer IxoPresetBinaryFileMapper::schemerForPreset(const Lzk::DPreset &) const
{
    return AddressSchemer(*presetDescription(), outputsPerImage);
}

void IxoPresetBinaryFileMapper::mapPresetToFile(const Lzk::DPreset &preset, File &file) const
{
    const TreeItem *deviceItem = preset.itemForAddress(Lzk::TIAddr{"device"});
    const AddressSchemer schemer = schemerForPreset(preset);
    checkFits(*deviceItem, schemer);

    Lzk::FileBlock header = file.fileBlock();
    DeviceBlock device = file.deviceBlock();
    header.setPresetTypeId(preset.presetTypeId());
    header.setFileVersion(fileVersion);

    int nMountAngles = 0;
    for (const TreeItem *child : deviceItem->children()) {
        const QString &tag = child->xmlTag();
        if (tag == u"sls") {
            device.setSlsType(Bin::exportField<quint8>(*deviceItem, tag));
        } else if (tag == u"name") {
            device.setName(child->value().toString());
        } else if (tag == u"input") {
            writeInputItem(*child, device.input(child->position()), schemer);
        } else if (tag == u"output") {
            writeOutputItem(*child, device.output(child->position()), schemer);
        } else if (tag == u"n-units") {
            header.setNUnits(Bin::exportField<quint8>(*deviceItem, tag));
        } else if (tag == u"samplerate") {
            device.setSampleRate(Bin::exportField<quint8>(*deviceItem, tag));
        } else if (tag == u"mount-angle") {
            device.setMountAngle(nMountAngles++, quint16(Bin::itemFieldValue(*child, 16)));
        } else if (tag == u"powerlimiter") {
            writeDeviceLimiter(*child, device);
        } else if (tag == u"algorithm-id") {
            device.setAlgorithmId(Bin::exportField<quint8>(*deviceItem, tag));
        } else if (tag == u"beam-parameter") {
            writeBeam(*child, device.beamParameter(child->position()));
        } else if (tag == u"xhardwareinput") {
            writeHardwareInput(*child, device.hardwareInput(child->position()));
        } else if (tag == u"algorithm-version") {
            device.setAlgorithmVersion(Bin::exportField<quint8>(*deviceItem, tag));
        } else {
            qCDebug(lcBinary).noquote()
                << QStringLiteral("Ignoring item with tag \"%1\" (child of device)").arg(tag);
        }
    }
    header.setFileValid();
}

void IxoPresetBinaryFileMapper::writeBeam(const TreeItem &item, char *record) const
{
    auto r = Lzk::loadRecord<Lzk::tBeamParameter>(record);
    r.status |= Lzk::tBeamParameter::InUseFlag;
    r.status = Bin::withFlag<quint16>(
        r.status, Lzk::tBeamParameter::MuteFlag, Bin::exportFlag(item, u"mute"));
    r.beamWidth = Bin::exportField<quint16>(item, u"beam-width");
    r.beamTilt = beamTiltField(item);
    r.beamFocus = Bin::exportField<quint16>(item, focusTag(item));
    r.beamAc = Bin::exportField<quint8>(item, u"beam-ac");
    r.gain = Bin::exportField<quint16>(item, u"gain");
    Lzk::storeRecord(record, r);
}

void IxoPresetBinaryFileMapper::writeHardwareInput(const TreeItem &item, char *record) const
{
    writeHardwareInputTyped(item, record, u"inputtype");
}

std::unique_ptr<TreeItem>
IxoPresetBinaryFileMapper::buildTreeFromFile(const Lzk::FileBlock &header,
                                             const DeviceBlock &device) const
{
    auto item = newDeviceItem(header, device);
    Bin::importField(*item, u"samplerate", device.sampleRate());
    item->setChildData(u"name", device.name());
    Bin::importField(*item, u"sls", device.slsType());
    Bin::importField(*item, u"algorithm-id", device.algorithmId());
    if (item->hasChild(u"algorithm-version"))
        Bin::importField(*item, u"algorithm-version", device.algorithmVersion());
    readMountAngles(header, device, *item);
    readLimiter(*item->child(u"powerlimiter", 0),
                Lzk::loadRecord<Lzk::tLimiter>(device.rawLimiter()));
    readBeams(device, *item);
    readHardwareInputs(device, *item, u"inputtype");
    readInputs(header, device, *item);

    readOutputs(header, device, *item, [](const OutputBlock &view, TreeItem &output) {
        // Gain and phase inversion take the place of the JX external gain.
        Bin::importField(output, u"gain", view.gain());
        Bin::importFlag(output, u"phase-inversion", view.status() & tOutput::PhaseInversionFlag);
    });
    return item;
}

void IxoPresetBinaryFileMapper::readMountAngles(const Lzk::FileBlock &header,
                                                const DeviceBlock &device,
                                                TreeItem &item) const
{
    // The angles lie between neighbouring units, so n units have n - 1 of them.
    if (!item.hasChild(u"n-units"))
        return;
    Bin::importField(item, u"n-units", header.nUnits());
    const int nAngles = int(header.nUnits()) - 1;
    item.resizeChildArray(QStringLiteral("mount-angle"), nAngles);
    for (int k = 0; k < nAngles; ++k)
        item.child(u"mount-angle", k)->setDataFromBinaryImported(device.mountAngle(k));
}

void IxoPresetBinaryFileMapper::readBeams(const DeviceBlock &device, TreeItem &item) const
{
    item.removeAllChildrenWithTag(u"beam-parameter");
    for (int i = 0; i < device.nBeams(); ++i) {
        const auto record = Lzk::loadRecord<Lzk::tBeamParameter>(device.beamParameter(i));
        if (!(record.status & Lzk::tBeamParameter::InUseFlag))
            continue;
        TreeItem *beam = item.createChild(u"beam-parameter");
        beam->setChildData(u"nr", i + 1);
        Bin::importField(*beam, u"beam-width", record.beamWidth);
        Bin::importField(*beam, u"beam-tilt", record.beamTilt);
        Bin::importField(*beam, focusTag(*beam), record.beamFocus);
        Bin::importField(*beam, u"beam-ac", record.beamAc);
        Bin::importField(*beam, u"gain", record.gain);
        Bin::importFlag(*beam, u"mute", record.status & Lzk::tBeamParameter::MuteFlag);
    }
}

} // namespace JxBin
