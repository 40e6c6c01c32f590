#include "dspblockcodecs.h"

#include "binaryerrors.h"
#include "itemfields.h"

#include <base/core/logging.h>
#include <base/presettree/routingmatrix.h>
#include <base/presettree/treeitem.h>
#include <base/presettree/treeitemdescription.h>

#include <algorithm>
#include <bit>
#include <cmath>

namespace Lzk {

namespace Bin {

namespace {

void warnIgnored(const QString &tag, const char *where)
{
    qCWarning(lcBinary).noquote()
        << QStringLiteral("Ignoring item of tag \"%1\" in %2.").arg(tag, QLatin1StringView(where));
}

bool hasChildDescription(const TreeItem &item, QStringView tag)
{
    return item.description()->hasChild(tag);
}

} // namespace

void writeEQ(const TreeItem &eq, tBiquad &record)
{
    for (const TreeItem *child : eq.children()) {
        const QString &tag = child->xmlTag();
        if (tag == u"quality") {
            record.quality = exportField<quint32>(eq, tag);
        } else if (tag == u"gain") {
            record.gain = exportField<quint16>(eq, tag);
        } else if (tag == u"frequency") {
            record.frequency = exportField<quint16>(eq, tag);
        } else if (tag == u"eqtype") {
            record.flags |= quint16(exportField<quint16>(eq, tag, 4) << tBiquad::EqtypeShift);
        } else if (tag == u"active") {
            record.flags = withFlag(record.flags, tBiquad::ActiveFlag, exportFlag(eq, tag));
        } else if (tag == u"is-special") {
            record.flags = withFlag(record.flags, tBiquad::SpecialFlag, exportFlag(eq, tag));
        } else {
            warnIgnored(tag, "EQ");
        }
    }
    record.flags |= tBiquad::IsEqFlag | tBiquad::ValidFlag;
}

void readEQ(TreeItem &eq, const tBiquad &record)
{
    if (!(record.flags & tBiquad::ValidFlag))
        throw TreeImportFailure(QStringLiteral("EQ is not marked valid"));
    if (!(record.flags & tBiquad::IsEqFlag))
        throw TreeImportFailure(QStringLiteral("EQ is not marked as an EQ"));
    if (hasChildDescription(eq, u"is-special"))
        importFlag(eq, u"is-special", record.flags & tBiquad::SpecialFlag);
    importField(eq, u"eqtype", (record.flags >> tBiquad::EqtypeShift) & 0x0F);
    importField(eq, u"gain", record.gain);
    importField(eq, u"frequency", record.frequency);
    importField(eq, u"quality", record.quality);
    importFlag(eq, u"active", record.flags & tBiquad::ActiveFlag);
}

void writeFilter(const TreeItem &filter, tFilter &record)
{
    for (const TreeItem *child : filter.children()) {
        const QString &tag = child->xmlTag();
        if (tag == u"order") {
            record.order = exportField<quint8>(filter, tag);
        } else if (tag == u"frequency") {
            record.frequency = exportField<quint16>(filter, tag);
        } else if (tag == u"max-order") {
            record.maxOrder = exportField<quint8>(filter, tag);
        } else if (tag == u"filtertype") {
            record.filterType = exportField<quint8>(filter, tag);
        } else if (tag == u"characteristic") {
            record.characteristic = exportField<quint8>(filter, tag);
        } else if (tag == u"active") {
            record.flags = withFlag(record.flags, tFilter::ActiveFlag, exportFlag(filter, tag));
        } else if (tag == u"is-special") {
            record.flags = withFlag(record.flags, tFilter::SpecialFlag, exportFlag(filter, tag));
        } else {
            warnIgnored(tag, "filter");
        }
    }
    record.flags |= tFilter::ValidFlag;
}

void readFilter(TreeItem &filter, const tFilter &record)
{
    if (hasChildDescription(filter, u"is-special"))
        importFlag(filter, u"is-special", record.flags & tFilter::SpecialFlag);
    if (hasChildDescription(filter, u"max-order"))
        importField(filter, u"max-order", record.maxOrder);
    importField(filter, u"filtertype", record.filterType);
    importField(filter, u"characteristic", record.characteristic);
    importField(filter, u"order", record.order);
    importField(filter, u"frequency", record.frequency);
    importFlag(filter, u"active", record.flags & tFilter::ActiveFlag);
}

void writeLimiter(const TreeItem &limiter, tLimiter &record)
{
    LimiterType type = LimiterType::Other;
    if (limiter.xmlTag() == u"rmslimiter") {
        record.timeconstant = exportField<quint16>(limiter, u"timeconstant");
        type = LimiterType::Rms;
    } else if (limiter.xmlTag() == u"peaklimiter") {
        record.timeconstant = exportField<quint16>(limiter, u"attack-rate");
        record.flags
            = withFlag(record.flags, LimiterFlags::Lookahead, exportFlag(limiter, u"lookahead"));
        type = LimiterType::Peak;
    } else {
        record.timeconstant = exportField<quint16>(limiter, u"timeconstant");
    }
    record.powerThreshold = exportField<quint16>(limiter, u"powerthreshold");
    record.releaseRate = exportField<quint16>(limiter, u"release-rate");
    record.flags = withFlag(record.flags, LimiterFlags::Active, exportFlag(limiter, u"active"));
    record.flags |= quint8(quint8(type) << LimiterFlags::TypeShift) | LimiterFlags::Valid;
}

void readLimiter(TreeItem &limiter, const tLimiter &record)
{
    if (!(record.flags & LimiterFlags::Valid))
        return;
    if (LimiterFlags::type(record.flags) == LimiterType::Peak) {
        importField(limiter, u"attack-rate", record.timeconstant);
        importField(limiter, u"release-rate", record.releaseRate);
        importFlag(limiter, u"active", record.flags & LimiterFlags::Active);
        importFlag(limiter, u"lookahead", record.flags & LimiterFlags::Lookahead);
    } else {
        importField(limiter, u"timeconstant", record.timeconstant);
        importField(limiter, u"release-rate", record.releaseRate);
        importFlag(limiter, u"active", record.flags & LimiterFlags::Active);
    }
    importField(limiter, u"powerthreshold", record.powerThreshold);
}

void writeBandLimiter(const TreeItem &bandLimiter, BandLimiterBlock &block)
{
    if (bandLimiter.xmlTag() == u"band-peaklimiter") {
        block.setTimeconstant(exportField<quint16>(bandLimiter, u"attack-rate"));
        block.setLimiterType(LimiterType::Peak);
        block.setFlags(withFlag(
            block.flags(), LimiterFlags::Lookahead, exportFlag(bandLimiter, u"lookahead")));
    } else {
        block.setTimeconstant(exportField<quint16>(bandLimiter, u"timeconstant"));
        block.setLimiterType(LimiterType::Rms);
    }
    const QList<TreeItem *> eqs = bandLimiter.childrenByXmlTag(u"eq");
    for (int i = 0; i < eqs.size(); ++i) {
        tBiquad biquad = block.biquad(i);
        writeEQ(*eqs.at(i), biquad);
        block.setBiquad(i, biquad);
    }
    block.setReleaseRate(exportField<quint16>(bandLimiter, u"release-rate"));
    block.setPowerThreshold(exportField<quint16>(bandLimiter, u"powerthreshold"));
    block.setFlags(
        withFlag(block.flags(), LimiterFlags::Active, exportFlag(bandLimiter, u"active")));
    block.setFlags(block.flags() | LimiterFlags::Valid);
}

void readBandLimiter(TreeItem &bandLimiter, const BandLimiterBlock &block, int nBiquads)
{
    const quint8 flags = block.flags();
    if (!(flags & LimiterFlags::Valid))
        return;
    const LimiterType type = LimiterFlags::type(flags);
    if (type == LimiterType::Rms) {
        importField(bandLimiter, u"timeconstant", block.timeconstant());
    } else if (type == LimiterType::Peak) {
        importField(bandLimiter, u"attack-rate", block.timeconstant());
        importFlag(bandLimiter, u"lookahead", flags & LimiterFlags::Lookahead);
    }
    importField(bandLimiter, u"release-rate", block.releaseRate());
    importField(bandLimiter, u"powerthreshold", block.powerThreshold());
    importFlag(bandLimiter, u"active", flags & LimiterFlags::Active);

    bandLimiter.removeAllChildrenWithTag(u"eq");
    for (int i = 0; i < nBiquads; ++i) {
        const tBiquad biquad = block.biquad(i);
        if (biquad.flags >= (tBiquad::ValidFlag | tBiquad::IsEqFlag))
            readEQ(*bandLimiter.createChild(u"eq"), biquad);
    }
}

void writeCompressor(const TreeItem &compressor, tCompressor &record)
{
    record.attack = exportField<quint16>(compressor, u"attack");
    record.release = exportField<quint16>(compressor, u"release");
    record.threshold = exportField<quint8>(compressor, u"threshold");
    record.flags
        = withFlag(record.flags, tCompressor::ActiveFlag, exportFlag(compressor, u"active"));
    record.flags = withFlag(
        record.flags, tCompressor::AutoGainFlag, exportFlag(compressor, u"auto-gain-flag"));
    record.ratio = exportField<quint8>(compressor, u"ratio");
}

void readCompressor(TreeItem &compressor, const tCompressor &record)
{
    importField(compressor, u"attack", record.attack);
    importField(compressor, u"release", record.release);
    importField(compressor, u"threshold", record.threshold);
    importFlag(compressor, u"active", record.flags & tCompressor::ActiveFlag);
    importFlag(compressor, u"auto-gain-flag", record.flags & tCompressor::AutoGainFlag);
    importField(compressor, u"ratio", record.ratio);
}

int countFilterBiquads(const TreeItem &item)
{
    int count = 0;
    for (const TreeItem *filter : item.childrenByXmlTag(u"filter"))
        count += static_cast<int>(std::ceil(filter->childData(u"order", 0).toDouble() * 0.5));
    return count;
}

double wattsToVpk(quint16 watts, double impedanceOhm)
{
    return std::sqrt(2.0 * watts * impedanceOhm);
}

quint16 vpkToWattsUint16(double vpk, double impedanceOhm)
{
    const double watts = std::round(vpk * vpk / (2.0 * impedanceOhm));
    if (std::isnan(watts) || watts <= 0.0)
        return 0;
    return watts >= 65535.0 ? 65535 : static_cast<quint16>(watts);
}

void mapRoutingItemTo16Bit(quint16 &word, const RoutingItem &item)
{
    // NaN lands on the lower bound.
    const double gainField = std::trunc(item.gainDb + 63.0);
    const int gain = gainField >= 63.0 ? 63 : gainField > 0.0 ? int(gainField) : 0;
    int delay = 511;
    if (!item.excludeFromDelay) {
        const double delayField = std::trunc(item.delayS * 1000.0);
        delay = delayField >= 510.0 ? 510 : delayField > 0.0 ? int(delayField) : 0;
    }
    word |= quint16(gain | (delay << 6));
    word = withFlag<quint16>(word, 0x8000, item.onOffState);
}

} // namespace Bin

namespace {

// Any fixed values serve, as long as every writer and reader of coefficients uses them.
constexpr quint32 scramblerSeed = 0x6A09E667u;
constexpr quint32 scramblerMultiplier = 1664525u;
constexpr quint32 scramblerIncrement = 1013904223u;

void scramble(QList<float> &coefficients)
{
    quint32 key = scramblerSeed;
    float *data = coefficients.data(); // detaches a shared list
    for (qsizetype i = 0; i < coefficients.size(); ++i) {
        data[i] = std::bit_cast<float>(std::bit_cast<quint32>(data[i]) ^ key);
        key = nextKey(key);
    }
}

} // namespace

quint32 nextKey(quint32 key)
{
    return key * scramblerMultiplier + scramblerIncrement;
}

void obfuscate(QList<float> &coefficients)
{
    scramble(coefficients);
}

void deobfuscate(QList<float> &coefficients)
{
    scramble(coefficients);
}

} // namespace Lzk
