#include "basicheader.h"

#include <base/core/recordcodec.h>

#include <QStringList>

#include <cstring>

namespace Lzk {

namespace {

constexpr qsizetype headerSize = tBasicHeader::byteSize;

quint16 statusMask(BasicHeader::StatusBit bit)
{
    return quint16(1u << int(bit));
}

} // namespace

BasicHeader::BasicHeader()
    : m_message(recordBytes(tBasicHeader{}))
{}

BasicHeader::BasicHeader(const QByteArray &message)
    : m_message(message)
{}

bool BasicHeader::isValid() const
{
    return m_message.size() > 1 && m_message.at(1) == 1;
}

tBasicHeader BasicHeader::fields() const
{
    // A short message reads as zeros from the first field it cuts off.
    RecordReader reader(m_message);
    tBasicHeader header;
    reader(header);
    return header;
}

template <typename Change> void BasicHeader::edit(const Change &change)
{
    tBasicHeader h = fields();
    change(h);
    setFields(h);
}

void BasicHeader::padHeader()
{
    // Wrapped bytes may be short; the payload always starts behind a whole header.
    if (m_message.size() < headerSize)
        m_message.resize(headerSize, '\0');
}

void BasicHeader::setFields(const tBasicHeader &fields)
{
    padHeader();
    storeRecord(m_message.data(), fields);
}

bool BasicHeader::isFlagSet(int bit) const
{
    return bit >= 0 && bit < 16 && (fields().status >> bit) & 1;
}

bool BasicHeader::isFinal() const
{
    return !isFlagSet(StatusBit::EXP) && !isFlagSet(StatusBit::WAI);
}

bool BasicHeader::isError() const
{
    return isFlagSet(StatusBit::ERR);
}

bool BasicHeader::isRequest() const
{
    return isFlagSet(StatusBit::REQ);
}

bool BasicHeader::isBlockTransfer() const
{
    return isFlagSet(StatusBit::BLS);
}

DeviceError BasicHeader::deviceError() const
{
    return isError() ? DeviceError(msgData()) : DeviceError();
}

quint32 BasicHeader::uniqueId() const
{
    return fields().uniqueId;
}

quint16 BasicHeader::seqNo() const
{
    return fields().seqNo;
}

quint8 BasicHeader::componentId() const
{
    return fields().componentId;
}

int BasicHeader::msgType() const
{
    return fields().msgType;
}

quint8 BasicHeader::actionNo() const
{
    return fields().actionNo;
}

QByteArray BasicHeader::msgData() const
{
    return m_message.size() > headerSize ? m_message.sliced(headerSize) : QByteArray();
}

std::optional<tGenericMsg> BasicHeader::genericMsg() const
{
    const qsizetype offset = isFlagSet(StatusBit::BLS) ? 4 : 0;
    return readRecord<tGenericMsg>(msgData(), offset);
}

QString BasicHeader::toString() const
{
    static constexpr const char *names[]
        = {"RES", "EXP", "REQ", "ERR", "BLS", "BLO", "WAI", "NTF", "ANS"};
    const tBasicHeader h = fields();
    QStringList flags;
    for (int bit = 0; bit < int(std::size(names)); ++bit) {
        if ((h.status >> bit) & 1)
            flags.append(QLatin1String(names[bit]));
    }
    return QStringLiteral("BH(type=0x%1 (%2), seq=0x%3, uid=0x%4, cpnt=%5)")
        .arg(QString::number(h.msgType, 16),
             flags.join(QLatin1Char('|')),
             QString::number(h.seqNo, 16),
             QString::number(h.uniqueId, 16),
             QString::number(h.componentId));
}

void BasicHeader::setMsgType(MsgType type)
{
    edit([&](tBasicHeader &h) { h.msgType = quint8(type); });
}

void BasicHeader::setFlag(StatusBit bit, bool on)
{
    edit([&](tBasicHeader &h) {
        if (on)
            h.status |= statusMask(bit);
        else
            h.status &= quint16(~statusMask(bit));
    });
}

void BasicHeader::clearFlags()
{
    edit([&](tBasicHeader &h) { h.status = 0; });
}

void BasicHeader::setUniqueId(quint32 id)
{
    edit([&](tBasicHeader &h) { h.uniqueId = id; });
}

void BasicHeader::setSeqNo(quint16 seqNo)
{
    edit([&](tBasicHeader &h) { h.seqNo = seqNo; });
}

void BasicHeader::setComponentId(quint8 componentId)
{
    edit([&](tBasicHeader &h) { h.componentId = componentId; });
}

void BasicHeader::setActionNo(quint8 actionNo)
{
    edit([&](tBasicHeader &h) {
        h.status |= statusMask(StatusBit::ANS);
        h.actionNo = actionNo;
    });
}

void BasicHeader::addData(const char *bytes, qsizetype length)
{
    if (!bytes)
        return;
    if (length < 0)
        length = qsizetype(std::strlen(bytes));
    padHeader();
    m_message.append(bytes, length);
}

void BasicHeader::addByteArray(const QByteArray &bytes)
{
    padHeader();
    m_message.append(bytes);
}

void BasicHeader::clearPayload()
{
    padHeader();
    m_message.truncate(headerSize);
}

void BasicHeader::insertBlockSize(int size)
{
    padHeader();
    QByteArray sizeBytes(4, '\0');
    storeLe<quint32>(sizeBytes.data(), quint32(size));
    m_message.insert(headerSize, sizeBytes);
}

void BasicHeader::addGenericMsg(MsgType type)
{
    setMsgType(type);
    m_message.append(recordBytes(tGenericMsg{}));
}

void BasicHeader::setError(const DeviceError &error)
{
    setFlag(StatusBit::ERR, true);
    m_message.append(error.toBytes());
}

void BasicHeader::setBlock(const tV2BlockMsg &block, const QByteArray &blockBytes)
{
    clearPayload();
    tBasicHeader h = fields();
    h.status |= statusMask(StatusBit::RES) | statusMask(StatusBit::BLO);
    const bool more = block.blockNo != block.nBlocks || !(h.status & statusMask(StatusBit::REQ));
    if (more)
        h.status |= statusMask(StatusBit::EXP);
    else
        h.status &= quint16(~statusMask(StatusBit::EXP));
    setFields(h);
    m_message.append(recordBytes(block));
    m_message.append(blockBytes);
}

bool hasBasicHeader(const QByteArray &data)
{
    return data.size() >= headerSize && data.at(1) == 1;
}

quint32 buildUniqueId(quint32 high, quint32 low)
{
    return high * 65536u + low;
}

} // namespace Lzk
