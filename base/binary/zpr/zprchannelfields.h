#pragma once

#include "zprblocks.h"

#include <QList>
#include <QString>

namespace Lzk {
class DPreset;
class TreeItem;
class TreeItemDescription;
} // namespace Lzk

// Channel steps that the module and the user preset mappers share.
namespace ZprBin {

// Whether the item's type defines a child with the tag (6401 lacks several of 6500's).
bool describes(const Lzk::TreeItem &item, QStringView tag);
bool isSpecial(const Lzk::TreeItem &item);
void logIgnored(const QString &tag, const char *parent);

// TreeExportFailure naming `what` when `needed` exceeds `room`.
void refuseOverflow(int needed, int room, const QString &what);
// The value in a field of `bits` bits: one the item allows is clamped with a warning naming
// it, one it forbids is refused; nothing wraps.
qint64 fitToField(qint64 value, int bits, const Lzk::TreeItem &item, QStringView what);

// Biquad `index` of an output; TreeExportFailure past the output's 32.
Lzk::tBiquad outputBiquad(const OutputBlock &block, int index);
// Sections a filter of this order takes: (order + 1) / 2, none below 1.
int sectionCount(int order);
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

// The "stereo-link" values of the device in order; TreeExportFailure beyond the 8 bits.
void writeStereoLinks(const Lzk::DPreset &preset, DeviceBlock &device);
// Gives the device one link per neighbouring input pair, from the stored bits.
void readStereoLinks(Lzk::DPreset &preset, const DeviceBlock &device, int nInputs);

// Special EQs first, then the input's fields, then the other EQs; at most `room` EQs.
void writeInput(const Lzk::TreeItem &input, InputBlock &block, int room);
void readInput(Lzk::TreeItem &item, const InputBlock &block, int nBiquads);
// Writes one plain value or flag of an output record; false for a tag that is none of them.
bool writeOutputField(const Lzk::TreeItem &output, const QString &tag, OutputBlock &block);

// The EQ readers replace the item's "eq" children by one per biquad marked as EQ among the
// first `count`; the filter reader replaces its "filter" children by one per valid record
// among the first `count`.
void readInputEqs(int count, const InputBlock &block, Lzk::TreeItem &input);
void readOutputEqs(int count, const OutputBlock &block, Lzk::TreeItem &output);
void readOutputFilters(int count, const OutputBlock &block, Lzk::TreeItem &output);

} // namespace ZprBin
