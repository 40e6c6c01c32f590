#include "zprchannelfields.h"

#include <base/binary/binaryerrors.h>
#include <base/binary/dspblockcodecs.h>
#include <base/binary/itemfields.h>
#include <base/core/logging.h>
#include <base/presetdsp/presetfilters.h>
#include <base/presettree/dpreset.h>
#include <base/presettree/treeitemaddresshelper.h>
#include <base/presettree/treeitemdescription.h>

#include <stdexcept>

namespace ZprBin {

using Lzk::DPreset;
using Lzk::TIAddr;
using Lzk::TreeItem;
using Lzk::Bin::exportField;
using Lzk::Bin::exportFlag;
using Lzk::Bin::importField;
using Lzk::Bin::importFlag;

void logIgnored(const QString &tag, const char *parent)
{
    qCDebug(lcBinary).noquote() << QStringLiteral("Ignoring item with tag \"%1\" (child of %2)")
                                       .arg(tag, QLatin1StringView(parent));
}

bool isSpecial(const TreeItem &item)
{
    return item.childValueOr<bool>(u"is-special", false);
}

qint64 fitToField(qint64 value, int bits, const TreeItem &item, QStringView what)
{
    const qint64 top = (qint64(1) << bits) - 1;
    if (value >= 0 && value <= top)
        return value;
    if (!item.hasLegalValue())
        throw Lzk::TreeExportFailure(QStringLiteral("Value %1 of \"%2\" does not fit into %3 bits")
                                         .arg(value)
                                         .arg(what)
                                         .arg(bits));
    const qint64 clamped = value < 0 ? 0 : top;
    qCWarning(lcBinary).noquote()
        << QStringLiteral("Value %1 of \"%2\" at %3 clamped to %4 to fit into %5 bits")
               .arg(value)
               .arg(what)
               .arg(item.addressInPreset().toString())
               .arg(clamped)
               .arg(bits);
    return clamped;
}

void refuseOverflow(int needed, int room, const QString &what)
{
    if (needed > room)
        throw Lzk::TreeExportFailure(QStringLiteral("%1 needs %2, the image has room for %3")
                                         .arg(what)
                                         .arg(needed)
                                         .arg(room));
}

bool describes(const TreeItem &item, QStringView tag)
{
    return item.description()->hasChild(tag);
}

int sectionCount(int order)
{
    return order < 1 ? 0 : (order + 1) / 2;
}

Lzk::tBiquad outputBiquad(const OutputBlock &block, int index)
{
    if (index < 0 || index >= biquadsPerOutput)
        throw Lzk::TreeExportFailure(
            QStringLiteral("Output needs more than its %1 biquads").arg(biquadsPerOutput));
    return block.biquad(index);
}

void writeFilterSections(const TreeItem &filter,
                         bool active,
                         int count,
                         quint16 extraFlags,
                         const Lzk::TreeItemDescription &frequency,
                         const Lzk::TreeItemDescription &quality,
                         OutputBlock &block,
                         int first)
{
    using Lzk::tBiquad;
    std::unique_ptr<Lzk::IirFilter> designed;
    if (active && count > 0) {
        try {
            designed = Lzk::buildFilterFromFilterItem(&filter, 48000.0);
        } catch (const std::exception &e) {
            throw Lzk::TreeExportFailure(
                QStringLiteral("Filter at %1 cannot be designed: %2")
                    .arg(filter.addressInPreset().toString(), QString::fromLocal8Bit(e.what())));
        } catch (const char *e) {
            throw Lzk::TreeExportFailure(
                QStringLiteral("Filter at %1 cannot be designed: %2")
                    .arg(filter.addressInPreset().toString(), QString::fromLatin1(e)));
        }
    }
    const int nDesigned = designed ? int(designed->sections().size()) : 0;
    for (int i = 0; i < count; ++i) {
        tBiquad biquad = outputBiquad(block, first + i);
        biquad.flags
            = quint16((biquad.flags & ~tBiquad::ActiveFlag) | tBiquad::ValidFlag | extraFlags);
        if (i < nDesigned) {
            const Lzk::BiquadParam &p = designed->sections().at(size_t(i))->param();
            biquad.flags |= tBiquad::ActiveFlag;
            biquad.frequency = quint16(
                fitToField(frequency.binaryValueFromVariant(p.freq), 16, filter, u"frequency"));
            biquad.quality
                = quint32(fitToField(quality.binaryValueFromVariant(p.q), 32, filter, u"quality"));
            biquad.flags |= quint16((int(p.type) & 0x0F) << tBiquad::EqtypeShift);
        }
        block.setBiquad(first + i, biquad);
    }
}

void writeStereoLinks(const DPreset &preset, DeviceBlock &device)
{
    const QList<bool> links = Lzk::boolValuesForAddress(
        &preset, Lzk::TIBAddr{"device", "stereo-link", Lzk::TIBAddr::Wildcard()});
    refuseOverflow(int(links.size()), 8, QStringLiteral("Stereo links"));
    for (int n = 0; n < links.size(); ++n)
        device.setStereoLink(n, links.at(n));
}

void readStereoLinks(DPreset &preset, const DeviceBlock &device, int nInputs)
{
    preset.setNChildren(TIAddr{"device"}, QStringLiteral("stereo-link"), nInputs - 1);
    for (int n = 0; n + 1 < nInputs && n < 8; ++n)
        preset.writeValue(TIAddr{"device", "stereo-link", n}, device.stereoLink(n), false);
}

void readInputEqs(int count, const InputBlock &block, TreeItem &input)
{
    input.removeAllChildrenWithTag(u"eq");
    for (int i = 0; i < count; ++i) {
        const Lzk::tBiquad biquad = block.biquad(i);
        if (biquad.flags >= (Lzk::tBiquad::ValidFlag | Lzk::tBiquad::IsEqFlag))
            Lzk::Bin::readEQ(*input.createChild(u"eq"), biquad);
    }
}

void readOutputEqs(int count, const OutputBlock &block, TreeItem &output)
{
    output.removeAllChildrenWithTag(u"eq");
    for (int i = 0; i < count; ++i) {
        const Lzk::tBiquad biquad = block.biquad(i);
        if (biquad.flags >= (Lzk::tBiquad::ValidFlag | Lzk::tBiquad::IsEqFlag))
            Lzk::Bin::readEQ(*output.createChild(u"eq"), biquad);
    }
}

void readOutputFilters(int count, const OutputBlock &block, TreeItem &output)
{
    output.removeAllChildrenWithTag(u"filter");
    for (int i = 0; i < count; ++i) {
        const Lzk::tFilter filter = block.filter(i);
        if (filter.flags & Lzk::tFilter::ValidFlag)
            Lzk::Bin::readFilter(*output.createChild(u"filter"), filter);
    }
}

void writeInput(const TreeItem &input, InputBlock &block, int room)
{
    int biquadIndex = 0;
    const auto writeEq = [&](const TreeItem &eq) {
        refuseOverflow(biquadIndex + 1, room, QStringLiteral("Input EQs"));
        Lzk::tBiquad biquad = block.biquad(biquadIndex);
        Lzk::Bin::writeEQ(eq, biquad);
        block.setBiquad(biquadIndex++, biquad);
    };
    for (const TreeItem *child : input.children()) {
        const QString &tag = child->xmlTag();
        if (tag == u"eq") {
            if (isSpecial(*child))
                writeEq(*child);
        } else if (tag == u"gain") {
            block.setGain(exportField<quint16>(input, tag));
        } else if (tag == u"delay") {
            block.setDelay(exportField<quint16>(input, tag));
        } else if (tag == u"inputtype") {
            block.setInputtype(exportField<quint8>(input, tag));
        } else if (tag == u"mute") {
            block.setMute(exportFlag(input, tag));
        } else if (tag == u"phase-inversion") {
            block.setPhaseInversion(exportFlag(input, tag));
        } else {
            logIgnored(tag, "input");
        }
    }
    for (const TreeItem *eq : input.childrenByXmlTag(u"eq")) {
        if (!isSpecial(*eq))
            writeEq(*eq);
    }
}

void readInput(TreeItem &item, const InputBlock &block, int nBiquads)
{
    importField(item, u"delay", block.delay());
    importField(item, u"gain", block.gain());
    importFlag(item, u"mute", block.isMute());
    if (describes(item, u"phase-inversion"))
        importFlag(item, u"phase-inversion", block.isPhaseInversion());
    if (describes(item, u"inputtype"))
        importField(item, u"inputtype", block.inputtype());
    readInputEqs(nBiquads, block, item);
}

bool writeOutputField(const TreeItem &output, const QString &tag, OutputBlock &block)
{
    if (tag == u"gain") {
        block.setGain(exportField<quint16>(output, tag));
    } else if (tag == u"delay") {
        block.setDelay(exportField<quint16>(output, tag));
    } else if (tag == u"post-fir-delay") {
        block.setPostFirDelay(exportField<quint16>(output, tag));
    } else if (tag == u"measurement-id") {
        block.setMeasurementId(exportField<quint16>(output, tag));
    } else if (tag == u"impedance") {
        block.setImpedance(exportField<quint16>(output, tag));
    } else if (tag == u"maxv") {
        block.setMaxv(exportField<quint16>(output, tag));
    } else if (tag == u"maxw") {
        block.setMaxw(exportField<quint16>(output, tag));
    } else if (tag == u"extgain") {
        block.setExtgain(exportField<quint16>(output, tag));
    } else if (tag == u"inputtype") {
        block.setInputtype(exportField<quint8>(output, tag));
    } else if (tag == u"limiter-type") {
        block.setLimiterType(exportField<quint8>(output, tag, 4));
    } else if (tag == u"mute") {
        block.setMute(exportFlag(output, tag));
    } else if (tag == u"phase-inversion") {
        block.setPhaseInversion(exportFlag(output, tag));
    } else if (tag == u"ignoredbypowerlimiter") {
        block.setIgnoredbypowerlimiter(exportFlag(output, tag));
    } else if (tag == u"is-special") {
        block.setIsSpecial(exportFlag(output, tag));
    } else if (tag == u"limiter-configurable") {
        block.setLimiterConfigurable(exportFlag(output, tag));
    } else if (tag == u"is-user-amp") {
        block.setIsUserAmp(exportFlag(output, tag));
    } else {
        return false;
    }
    return true;
}

} // namespace ZprBin
