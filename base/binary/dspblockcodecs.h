#pragma once

#include "dsprecords.h"

#include <QList>

namespace Lzk {

class TreeItem;
struct RoutingItem;

// Copy one DSP block between a preset item and its packed record. Values go through the
// item's description (device integers); booleans are plain bits. Writers refuse a value
// that does not fit its field with TreeExportFailure; readers raise the tree's errors.
namespace Bin {

void writeEQ(const TreeItem &eq, tBiquad &record);
// Throws TreeImportFailure when the record lacks its valid or is-EQ marker.
void readEQ(TreeItem &eq, const tBiquad &record);

void writeFilter(const TreeItem &filter, tFilter &record);
void readFilter(TreeItem &filter, const tFilter &record);

void writeLimiter(const TreeItem &limiter, tLimiter &record);
// Nothing is read from a record without its valid bit.
void readLimiter(TreeItem &limiter, const tLimiter &record);

void writeBandLimiter(const TreeItem &bandLimiter, BandLimiterBlock &block);
// Replaces the item's EQ children by one per marked biquad among the first nBiquads.
void readBandLimiter(TreeItem &bandLimiter, const BandLimiterBlock &block, int nBiquads);

void writeCompressor(const TreeItem &compressor, tCompressor &record);
void readCompressor(TreeItem &compressor, const tCompressor &record);

// Biquads the item's "filter" children take: a filter of order N takes ceil(N/2).
int countFilterBiquads(const TreeItem &item);

double wattsToVpk(quint16 watts, double impedanceOhm);
// Rounded half away from zero and clamped to 0..65535.
quint16 vpkToWattsUint16(double vpk, double impedanceOhm);

// ORs one routing cell into word for a live command: gain + 63 in bits 0..5, delay in ms in
// bits 6..14 (all ones: excluded from delay), on-off state in bit 15. Live values are
// clamped to what the fields hold (gain -63..0 dB, delay 0..510 ms), never wrapped.
void mapRoutingItemTo16Bit(quint16 &word, const RoutingItem &item);

} // namespace Bin

// FIR coefficient lists are stored scrambled: each float's bits XORed with a key stream.
// Both directions are the same operation.
void obfuscate(QList<float> &coefficients);
void deobfuscate(QList<float> &coefficients);
quint32 nextKey(quint32 key);

} // namespace Lzk
