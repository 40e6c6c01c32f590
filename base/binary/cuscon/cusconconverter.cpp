// The custom-controller members of the binary converter.
#include "cusconeqvalue.h"
#include "cusconrecords.h"

#include <base/binary/abstractbinarymapperfactory.h>
#include <base/binary/binaryconverter.h>
#include <base/binary/binaryerrors.h>
#include <base/binary/descriptionraw.h>
#include <base/core/littleendian.h>
#include <base/core/logging.h>
#include <base/core/recordcodec.h>
#include <base/device/idtables.h>
#include <base/presettree/presetdescription.h>

namespace Lzk {

namespace {

constexpr quint16 BlockHeaderBase = 0x0001;
constexpr quint16 BlockBypassFlag = 0x0002;
constexpr int gainBytes = 3;
constexpr int delayBytes = 4;
constexpr int muteBytes = 1;
const QString DelayTag = QStringLiteral("delay192");

const PresetDescription &descriptionOf(const AbstractBinaryMapperFactory &repo, PresetTypeId id)
{
    const PresetDescription *description = repo.configByPresetTypeId(id);
    if (!description)
        throw Exception(
            QStringLiteral("No description of preset type %1 for custom-controller values")
                .arg(toInt(id)));
    return *description;
}

void appendBareValue(QByteArray &out,
                     const CusConValue &value,
                     const PresetDescription &d,
                     const BinaryConverter &converter)
{
    RecordWriter writer(out);
    switch (value.type) {
    case CusConCtlType::Gain: {
        const CusConGainValue gain = value.value.canConvert<CusConGainValue>()
                                         ? value.value.value<CusConGainValue>()
                                         : CusConGainValue{};
        writer.put(quint8(gain.isMute ? 1 : 0));
        // Below -80 dB the raw value would wrap to a loud gain: clamped to the field instead.
        writer.put(quint16(Bin::rawFromDescription(d, u"gain", gain.gain, 16)));
        break;
    }
    case CusConCtlType::Delay:
        writer.put(Bin::rawFromDescription(d, DelayTag, value.value, 32));
        break;
    case CusConCtlType::Mute: {
        bool ok = false;
        const int code = value.value.toInt(&ok);
        writer.put(quint8(ok ? code : 0));
        break;
    }
    case CusConCtlType::EqParametric:
        out.append(converter.convertCusConEqValueToBinary(value.value.value<CusConEqValue>()));
        break;
    default:
        break;
    }
}

// Takes n bytes off the front; false, touching nothing, when fewer remain.
bool takeFront(QByteArray &bytes, qsizetype n, QByteArray *taken = nullptr)
{
    if (bytes.size() < n)
        return false;
    if (taken)
        *taken = bytes.first(n);
    bytes.remove(0, n);
    return true;
}

QVariant readGain(const QByteArray &raw, const PresetDescription &d)
{
    CusConGainValue gain;
    gain.isMute = raw.at(0) != 0;
    gain.gain = Bin::valueFromDescription(d, u"gain", loadLe<quint16>(raw.constData() + 1));
    return QVariant::fromValue(gain);
}

QVariant readDelay(const QByteArray &raw, const PresetDescription &d)
{
    return QVariant(Bin::valueFromDescription(d, DelayTag, loadLe<quint32>(raw.constData())));
}

} // namespace

QByteArray BinaryConverter::convertCusConValuesToBinaryPlusHeader(const CusConValues &values) const
{
    QByteArray out;
    RecordWriter(out).put(quint16(BlockHeaderBase | (values.isBypass ? BlockBypassFlag : 0)));
    out.append(convertCusConValuesToBinary(values.ctlValues));
    return out;
}

QByteArray BinaryConverter::convertCusConValuesToBinary(const QList<CusConValue> &values) const
{
    const PresetDescription &d = descriptionOf(*m_repo, PresetTypes::VirtualMatrix);
    QByteArray out;
    for (const CusConValue &value : values) {
        tCusConCtlValueHeader header = tCusConCtlValueHeader::defaultFromCusConValue(value);
        header.flags = value.isBypass ? tCusConCtlValueHeader::BypassFlag : 0;
        out.append(recordBytes(header));
        appendBareValue(out, value, d, *this);
    }
    return out;
}

QByteArray BinaryConverter::convertSingleValueToBinary(const CusConValue &value) const
{
    QByteArray out;
    appendBareValue(out, value, descriptionOf(*m_repo, PresetTypes::VirtualMatrix), *this);
    return out;
}

QByteArray BinaryConverter::convertCusConEqValueToBinary(const CusConEqValue &value) const
{
    QByteArray out;
    for (const tBiquad &record : value.toBinary(*m_repo))
        out.append(recordBytes(record));
    return out;
}

std::optional<CusConValues>
BinaryConverter::buildCusConValuesFromBinaryPlusHeader(const QByteArray &bytes) const
{
    if (bytes.size() < 2)
        return std::nullopt;
    const quint16 word = loadLe<quint16>(bytes.constData());
    if ((word & ~BlockBypassFlag) != BlockHeaderBase)
        return std::nullopt;
    std::optional<QList<CusConValue>> entries = buildCusConValuesFromBinary(bytes.sliced(2));
    if (!entries)
        return std::nullopt;
    return CusConValues{bool(word & BlockBypassFlag), std::move(*entries)};
}

std::optional<QList<CusConValue>>
BinaryConverter::buildCusConValuesFromBinary(const QByteArray &bytes) const
{
    const PresetDescription &d = descriptionOf(*m_repo, PresetTypes::VirtualMatrix);
    QByteArray rest = bytes;
    QList<CusConValue> values;
    // One or two trailing bytes cannot hold a header and are ignored.
    while (rest.size() > 2) {
        QByteArray head;
        takeFront(rest, tCusConCtlValueHeader::byteSize, &head);
        const tCusConCtlValueHeader header = loadRecord<tCusConCtlValueHeader>(head.constData());
        if (header.length > rest.size()) {
            qCDebug(lcBinary) << "Received bogus length in TLV:" << header.length << ", but only"
                              << rest.size() << "bytes left";
            return std::nullopt;
        }
        CusConValue value;
        value.type = CusConCtlType(header.ctlType);
        value.isBypass = header.flags & tCusConCtlValueHeader::BypassFlag;
        QByteArray raw;
        switch (value.type) {
        case CusConCtlType::Gain:
            if (header.length != gainBytes) {
                qCDebug(lcBinary) << "Unsupported gain format of" << header.length << "bytes";
                return std::nullopt;
            }
            takeFront(rest, gainBytes, &raw);
            value.value = readGain(raw, d);
            break;
        case CusConCtlType::Delay:
            if (header.length != delayBytes) {
                qCDebug(lcBinary) << "Unsupported" << DelayTag << "format of" << header.length
                                  << "bytes";
                return std::nullopt;
            }
            takeFront(rest, delayBytes, &raw);
            value.value = readDelay(raw, d);
            break;
        case CusConCtlType::Mute:
            if (header.length != muteBytes) {
                qCDebug(lcBinary) << "Unsupported mute-format:" << header.length << "bytes";
                return std::nullopt;
            }
            takeFront(rest, muteBytes, &raw);
            value.value = QVariant::fromValue(CusConMuteValue(quint8(raw.at(0))));
            break;
        case CusConCtlType::EqParametric: {
            std::optional<QVariant> eq = checkHeaderAndReadEqParametric(header, rest);
            if (!eq)
                return std::nullopt;
            value.value = *eq;
            break;
        }
        default:
            takeFront(rest, header.length);
            break;
        }
        values.append(value);
    }
    return values;
}

std::optional<QVariant>
BinaryConverter::checkHeaderAndReadEqParametric(const tCusConCtlValueHeader &header,
                                                QByteArray &bytes) const
{
    if (header.length % tBiquad::byteSize != 0) {
        qCDebug(lcBinary) << "Unsupported EQ format of" << header.length << "bytes";
        return std::nullopt;
    }
    return readEqParametric(bytes, header.length / tBiquad::byteSize);
}

std::optional<QVariant> BinaryConverter::trySplitOffSingleCusConValue(
    QByteArray &bytes, CusConCtlType type, PresetTypeId presetTypeId) const
{
    QByteArray raw;
    switch (type) {
    case CusConCtlType::Gain:
        if (!takeFront(bytes, gainBytes, &raw))
            return std::nullopt;
        return readGain(raw, descriptionOf(*m_repo, presetTypeId));
    case CusConCtlType::Delay:
        if (!takeFront(bytes, delayBytes, &raw))
            return std::nullopt;
        return readDelay(raw, descriptionOf(*m_repo, presetTypeId));
    case CusConCtlType::Mute:
        if (!takeFront(bytes, muteBytes, &raw))
            return std::nullopt;
        return QVariant::fromValue(CusConMuteValue(quint8(raw.at(0))));
    case CusConCtlType::EqParametric:
        return readEqParametric(bytes, int(bytes.size() / tBiquad::byteSize));
    default:
        return std::nullopt;
    }
}

std::optional<QVariant> BinaryConverter::readEqParametric(QByteArray &bytes, int nBands) const
{
    try {
        return QVariant::fromValue(splitOffCusConEqValue(bytes, nBands));
    } catch (const IllegalCusConValue &e) {
        qCDebug(lcBinary) << "Failed reading CusConEqValue:" << e.message();
        return std::nullopt;
    }
}

CusConEqValue BinaryConverter::splitOffCusConEqValue(QByteArray &bytes, int nBands) const
{
    QList<tBiquad> records;
    records.reserve(std::max(nBands, 0));
    for (int i = 0; i < nBands; ++i) {
        QByteArray raw;
        if (!takeFront(bytes, tBiquad::byteSize, &raw))
            throw SplitOffParseFailed(int(tBiquad::byteSize), int(bytes.size()));
        records.append(loadRecord<tBiquad>(raw.constData()));
    }
    return CusConEqValue::fromBinary(records, *m_repo);
}

} // namespace Lzk
