#pragma once

#include "zpraddressschemer.h"
#include "zprblocks.h"

#include <base/binary/abstractpresetbinaryfilemapper.h>
#include <base/binary/binarymapperbase.h>
#include <base/binary/extendedbinaryfile.h>

namespace Lzk {
class TreeItem;
class TreeItemDescription;
} // namespace Lzk

namespace ZprBin {

using File = Lzk::ExtendedBinaryFile<AddressSchemer, DeviceBlock>;

// Maps module presets (types 6500 and 6401) to ZPR images and back. Items that the preset's
// description does not define are neither written nor read, so both definitions round-trip.
class PresetBinaryFileMapper final : public Lzk::AbstractPresetBinaryFileMapper<File>,
                                     public Lzk::BinaryMapperBase
{
public:
    explicit PresetBinaryFileMapper(const Lzk::PresetDescription *description);

    // Refuses with TreeExportFailure what the image has no room for: more EQs or filter
    // sections than an output's 32 biquads, more input EQs than reserved, FIR lengths beyond
    // 16 bits.
    AddressSchemer schemerForPreset(const Lzk::DPreset &preset) const override;
    std::unique_ptr<Lzk::DPreset> createDevicePreset() const override;
    void mapFileToPreset(Lzk::DPreset &preset, const File &file) const override;
    void mapPresetToFile(const Lzk::DPreset &preset, File &file) const override;

    void writeZprOutput(const Lzk::TreeItem &output, OutputBlock &block) const;
    // Sections of one filter from biquad `first` on; returns how many it took.
    int writeFilterBiquads(const Lzk::TreeItem &filter, OutputBlock &block, int first) const;

private:
    void writeInput(const Lzk::TreeItem &input, InputBlock &block) const;
    void readOutputFromImage(Lzk::TreeItem &output, const OutputBlock &block, int nBiquads) const;
};

// Readers shared with the user preset mapper. The EQ readers replace the item's "eq" children
// by one per biquad marked as EQ among the first `count`; the filter reader replaces its
// "filter" children by one per valid record among the first `count`.
void readInputEqs(int count, const InputBlock &block, Lzk::TreeItem &input);
void readOutputEqs(int count, const OutputBlock &block, Lzk::TreeItem &output);
void readOutputFilters(int count, const OutputBlock &block, Lzk::TreeItem &output);

// Whether the item's type defines a child with the tag (6401 lacks several of 6500's).
bool describes(const Lzk::TreeItem &item, QStringView tag);

// Biquad `index` of an output; TreeExportFailure past the output's 32.
Lzk::tBiquad outputBiquad(const OutputBlock &block, int index);

// Writes `count` filter sections from biquad `first` on: the designed sections of an active
// filter carry frequency, quality and EQ type and the active marker; the rest are valid but
// inactive. `extraFlags` is ORed into every section. Descriptions convert frequency and quality.
void writeFilterSections(const Lzk::TreeItem &filter,
                         bool active,
                         int count,
                         quint16 extraFlags,
                         const Lzk::TreeItemDescription &frequency,
                         const Lzk::TreeItemDescription &quality,
                         OutputBlock &block,
                         int first);

// Sections a filter of this order takes: (order + 1) / 2, none below 1.
int sectionCount(int order);

// The "stereo-link" values of the device in order; TreeExportFailure beyond the 8 bits.
void writeStereoLinks(const Lzk::DPreset &preset, DeviceBlock &device);
// Gives the device one link per neighbouring input pair, from the stored bits.
void readStereoLinks(Lzk::DPreset &preset, const DeviceBlock &device, int nInputs);

} // namespace ZprBin
