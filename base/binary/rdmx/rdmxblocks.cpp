#include "rdmxblocks.h"

#include "rdmxaddressschemer.h"

#include <base/binary/binaryerrors.h>
#include <base/binary/itemfields.h>
#include <base/binary/namefromfixedbuffer.h>
#include <base/core/littleendian.h>

#include <algorithm>
#include <bit>

namespace RdmxBin {

using Lzk::Bin::withFlag;

namespace {

// The shared records this family lays out but never fills.
struct tPowerlimiterSlot
{
    static constexpr qsizetype byteSize = AddressSchemer::powerlimiterSize;
};
struct tHardwareoutputSlot
{
    static constexpr qsizetype byteSize = AddressSchemer::hardwareoutputSize;
};

template <typename View> QString readText(const View &view, quint32 position, int width)
{
    if (width == 0)
        return {};
    const char *field = view.template arrayPointer<char>(position, width);
    return QString::fromLatin1(Lzk::nameFromFixedBuffer(field, width, true));
}

template <typename View>
void writeText(const View &view, quint32 position, int width, const QString &text, const char *item)
{
    const QByteArray latin1 = text.toLatin1();
    if (latin1.isEmpty() && width == 0)
        return;
    if (latin1.size() >= width)
        throw Lzk::TreeExportFailure(
            QStringLiteral("Text of \"%1\" does not fit into %2 bytes: %3 characters")
                .arg(QLatin1StringView(item))
                .arg(width)
                .arg(latin1.size()));
    char *field = view.template arrayPointer<char>(position, width);
    std::fill_n(field, width, '\0');
    std::copy(latin1.cbegin(), latin1.cend(), field);
}

// Coefficients travel as bit patterns: a scrambled value may look like a signalling NaN.
template <typename View> QList<float> readFir(const View &view, quint32 position, int length)
{
    QList<float> coefficients;
    if (length == 0)
        return coefficients;
    const char *p = view.template arrayPointer<float>(position, length);
    coefficients.resize(length);
    for (int i = 0; i < length; ++i)
        coefficients[i] = std::bit_cast<float>(Lzk::loadLe<quint32>(p + 4 * i));
    return coefficients;
}

template <typename View>
void writeFir(const View &view, quint32 position, const QList<float> &coefficients)
{
    if (coefficients.isEmpty())
        return;
    char *p = view.template arrayPointer<float>(position, int(coefficients.size()));
    for (qsizetype i = 0; i < coefficients.size(); ++i)
        Lzk::storeLe<quint32>(p + 4 * i, std::bit_cast<quint32>(coefficients.at(i)));
}

} // namespace

void BandPeaklimiterBlock::init(const AddressSchemer &schemer, int limiter)
{
    update([&](tBandPeaklimiter &r) {
        r.biquadsPosition = schemer.posBandPeaklimiterBiquadBlock(limiter);
        r.nBiquads = schemer.bandPeaklimiterBiquads(limiter);
    });
}

void BandRmslimiterBlock::init(const AddressSchemer &schemer, int limiter)
{
    update([&](tBandRmslimiter &r) {
        r.biquadsPosition = schemer.posBandRmslimiterBiquadBlock(limiter);
        r.nBiquads = schemer.bandRmslimiterBiquads(limiter);
    });
}

void InputBlock::init(const AddressSchemer &schemer)
{
    update([&](tInput &r) {
        r.biquadsPosition = schemer.posInputBiquadBlock(0);
        r.firPosition = schemer.posInputFirBlock(0);
        r.firLength = schemer.inputFirLength();
    });
}

QList<float> InputBlock::fir() const
{
    const tInput r = value();
    return readFir(*this, r.firPosition, r.firLength);
}

void InputBlock::setFir(const QList<float> &coefficients)
{
    writeFir(*this, value().firPosition, coefficients);
}

void OutputBlock::init(const AddressSchemer &schemer, quint8 output)
{
    update([&](tOutput &r) {
        r.biquadsPosition = schemer.posOutputBiquadBlock(output);
        r.filtersPosition = schemer.posOutputFilterBlock(output);
        r.bandPeaklimitersPosition = schemer.posOutputBandPeaklimiterBlock(output);
        r.bandRmslimitersPosition = schemer.posOutputBandRmslimiterBlock(output);
        r.firPosition = schemer.posOutputFirBlock(output);
        r.firLength = schemer.outputFirLength(output);
    });
    // Global limiter indexes run over every output; kept in int, as 255 outputs of two
    // limiters each pass 8 bits.
    const int nPeak = schemer.nBandPeaklimitersPerOutput();
    for (int j = 0; j < nPeak; ++j)
        bandPeaklimiter(j).init(schemer, nPeak * output + j);
    const int nRms = schemer.nBandRmslimitersPerOutput();
    for (int j = 0; j < nRms; ++j)
        bandRmslimiter(j).init(schemer, nRms * output + j);
}

QList<float> OutputBlock::fir() const
{
    const tOutput r = value();
    return readFir(*this, r.firPosition, r.firLength);
}

void OutputBlock::setFir(const QList<float> &coefficients)
{
    writeFir(*this, value().firPosition, coefficients);
}

char *OutputBlock::rawBandPeaklimiter(int j) const
{
    return pointer<tBandPeaklimiter>(value().bandPeaklimitersPosition, j);
}

BandPeaklimiterBlock OutputBlock::bandPeaklimiter(int j) const
{
    return BandPeaklimiterBlock(rawBandPeaklimiter(j), pointerCorrection());
}

char *OutputBlock::rawBandRmslimiter(int j) const
{
    return pointer<tBandRmslimiter>(value().bandRmslimitersPosition, j);
}

BandRmslimiterBlock OutputBlock::bandRmslimiter(int j) const
{
    return BandRmslimiterBlock(rawBandRmslimiter(j), pointerCorrection());
}

void DeviceBlock::init(const AddressSchemer &schemer)
{
    setField(&tDevice::inputPosition, schemer.posInputBlock());
    input().init(schemer);
    setField(&tDevice::outputsPosition, schemer.posOutputBlock(0));
    for (int i = 0; i < schemer.nOutputs(); ++i)
        output(i).init(schemer, quint8(i));
    update([&](tDevice &r) {
        r.powerlimiterPosition = schemer.posPowerlimiterBlock();
        r.hardwareoutputsPosition = schemer.posDeviceHardwareoutputBlock();
        r.namePosition = schemer.posNameBlock();
        r.beamBlobPosition = schemer.posBeamBlobBlock();
        r.beamBlobLength = schemer.beamBlobLength();
        r.filtersetIdPosition = schemer.posFiltersetIdBlock();
        r.firPosition = schemer.posFirArea();
        r.componentSpecPosition = schemer.posComponentSpecMiniBlock();
        r.completeFirLength = schemer.completeFirLength();
    });
}

void DeviceBlock::setFallbackToAnalog(bool on)
{
    update([&](tDevice &r) { r.status = withFlag(r.status, Status::FallbackToAnalog, on); });
}

void DeviceBlock::setFallbackToAes(bool on)
{
    update([&](tDevice &r) { r.status = withFlag(r.status, Status::FallbackToAes, on); });
}

QString DeviceBlock::name() const
{
    return readText(*this, value().namePosition, AddressSchemer::nameSize);
}

void DeviceBlock::setName(const QString &name)
{
    writeText(*this, value().namePosition, AddressSchemer::nameSize, name, "name");
}

QString DeviceBlock::filtersetId() const
{
    return readText(*this, value().filtersetIdPosition, AddressSchemer::filtersetIdSize);
}

void DeviceBlock::setFiltersetId(const QString &id)
{
    writeText(
        *this, value().filtersetIdPosition, AddressSchemer::filtersetIdSize, id, "filterset-id");
}

QString DeviceBlock::beamBlob() const
{
    const tDevice r = value();
    return readText(*this, r.beamBlobPosition, r.beamBlobLength);
}

void DeviceBlock::setBeamBlob(const QString &blob)
{
    const tDevice r = value();
    writeText(*this, r.beamBlobPosition, r.beamBlobLength, blob, "beam-blob");
}

char *DeviceBlock::rawPowerlimiter() const
{
    return pointer<tPowerlimiterSlot>(value().powerlimiterPosition, 0);
}

char *DeviceBlock::rawHardwareoutput(int i) const
{
    return pointer<tHardwareoutputSlot>(value().hardwareoutputsPosition, i);
}

char *DeviceBlock::rawComponentSpecMini() const
{
    return pointer<Lzk::tComponentSpecMini>(value().componentSpecPosition, 0);
}

Lzk::tComponentSpecMini DeviceBlock::componentSpecMini() const
{
    return Lzk::loadRecord<Lzk::tComponentSpecMini>(rawComponentSpecMini());
}

void DeviceBlock::setComponentSpecMini(const Lzk::tComponentSpecMini &r)
{
    Lzk::storeRecord(rawComponentSpecMini(), r);
}

} // namespace RdmxBin
