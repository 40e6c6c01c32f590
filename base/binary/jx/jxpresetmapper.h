#pragma once

#include "jxaddressschemer.h"
#include "jxblocks.h"

#include <base/binary/abstractpresetbinaryfilemapper.h>
#include <base/binary/binarymapperbase.h>
#include <base/binary/extendedbinaryfile.h>

#include <functional>
#include <memory>

namespace Lzk {
class TreeItem;
}

namespace JxBin {

using File = Lzk::ExtendedBinaryFile<AddressSchemer, DeviceBlock>;

// Offered every child a channel writer does not handle itself; true when it wrote the child.
using ChildWriter = std::function<bool(const QString &tag, const Lzk::TreeItem &child)>;

// Write one channel item into its record and blocks. EQs beyond the schemer's biquad count
// are refused with TreeExportFailure.
void writeInput(const Lzk::TreeItem &input,
                InputBlock view,
                const AddressSchemer &schemer,
                const ChildWriter &callback);
void writeOutput(const Lzk::TreeItem &output,
                 OutputBlock view,
                 const AddressSchemer &schemer,
                 const ChildWriter &callback);
// Replace the item's "eq" children by the marked records among the first `count` of the
// view's biquad block.
void readInputEqs(int count, const InputBlock &view, Lzk::TreeItem &input);
void readOutputEqs(int count, const OutputBlock &view, Lzk::TreeItem &output);

// Presets of the JX definition (types 250, 251, 360) to and from their images. Stateless; the
// IXO variant derives from it and replaces the family operations it needs.
class PresetBinaryFileMapper : public Lzk::AbstractPresetBinaryFileMapper<File>,
                               public Lzk::BinaryMapperBase
{
public:
    static constexpr quint32 fileVersion = 2;

    explicit PresetBinaryFileMapper(const Lzk::PresetDescription *description);

    // Throws TreeExportFailure for more outputs than the one-byte count holds.
    AddressSchemer schemerForPreset(const Lzk::DPreset &preset) const override;
    std::unique_ptr<Lzk::DPreset> createDevicePreset() const override;
    void mapFileToPreset(Lzk::DPreset &preset, const File &file) const override;
    void mapPresetToFile(const Lzk::DPreset &preset, File &file) const override;

    virtual std::unique_ptr<Lzk::TreeItem> buildTreeFromFile(const Lzk::FileBlock &header,
                                                             const DeviceBlock &device) const;
    void writeHardwareInput(const Lzk::TreeItem &item, char *record) const;

protected:
    // Refuses, before anything is written, what the image has no room for: channels, EQs,
    // limiters, band-limiter biquads, coefficients and text beyond their slots and fields.
    void checkFits(const Lzk::TreeItem &device, const AddressSchemer &schemer) const;

    // The family's input and output writers with the callbacks for the children they leave
    // over (FIR, limiters, pilot tone).
    void writeInputItem(const Lzk::TreeItem &input,
                        InputBlock view,
                        const AddressSchemer &schemer) const;
    void writeOutputItem(const Lzk::TreeItem &output,
                         OutputBlock view,
                         const AddressSchemer &schemer) const;
    static void writeDeviceLimiter(const Lzk::TreeItem &limiter, const DeviceBlock &device);
    // The variants keep the input type under different tags.
    static void
    writeHardwareInputTyped(const Lzk::TreeItem &item, char *record, QStringView inputTypeTag);

    // A new device item with its default children, after the structural checks of the image.
    std::unique_ptr<Lzk::TreeItem> newDeviceItem(const Lzk::FileBlock &header,
                                                 const DeviceBlock &device) const;
    void readHardwareInputs(const DeviceBlock &device,
                            Lzk::TreeItem &item,
                            QStringView inputTypeTag) const;
    void
    readInputs(const Lzk::FileBlock &header, const DeviceBlock &device, Lzk::TreeItem &item) const;
    // Every output record marked present, with the fields, EQs and band limiters both variants
    // store alike; `readVariantFields` adds the variant's own.
    void readOutputs(
        const Lzk::FileBlock &header,
        const DeviceBlock &device,
        Lzk::TreeItem &item,
        const std::function<void(const OutputBlock &, Lzk::TreeItem &)> &readVariantFields) const;
    // Refuses band-limiter biquad counts beyond what the family reserves.
    void checkBandLimiterBiquads(const DeviceBlock &device) const;
    // Reads output o's band limiters into the children the new output item has by default.
    void readBandLimiters(const Lzk::FileBlock &header,
                          const DeviceBlock &device,
                          const OutputBlock &view,
                          Lzk::TreeItem &output) const;
};

} // namespace JxBin
