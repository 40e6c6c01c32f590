#include "transfersupport.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <base/protocol/basicheader.h>
#include <base/protocol/dataexchangerprotocol.h>
#include <base/protocol/v1commandheader.h>
#include <base/protocol/v2dataexchangerprotocol.h>

namespace Lzk::FakeDevice {

MemoryExchanger::ProtocolFactory protocolFactoryFor(AbstractHeader::ProtocolVersion version)
{
    return [version](MemoryExchanger *exchanger, const ConnectionInfo &) -> AbstractDEProtocol * {
        if (version == AbstractHeader::ProtocolVersion::V1)
            return new DataExchangerProtocol(exchanger);
        return new V2DataExchangerProtocol(exchanger);
    };
}

DeviceCommand transferCommand(const ConnectionInfo &peer,
                              AbstractHeader::ProtocolVersion version,
                              bool toDevice,
                              const QByteArray &data,
                              quint16 seqNo)
{
    const QByteArray blockData = toDevice ? data : QByteArray();
    if (version == AbstractHeader::ProtocolVersion::V1) {
        const tDevParHeader record
            = toDevice ? tDevParHeader::createSendPresetHeader(2, quint16(data.size()))
                       : tDevParHeader::createRetrievePresetHeader(2);
        return DeviceCommand(peer, std::make_shared<V1CommandHeader>(record, 254), blockData);
    }
    auto header = std::make_shared<BasicHeader>();
    header->setMsgType(BasicHeader::MsgType(6));
    header->setSeqNo(seqNo);
    header->setFlag(BasicHeader::StatusBit::EXP, true);
    header->setFlag(BasicHeader::StatusBit::REQ, !toDevice);
    if (toDevice) {
        header->setFlag(BasicHeader::StatusBit::BLS, true);
        header->insertBlockSize(int(data.size()));
    }
    return DeviceCommand(peer, header, blockData);
}

QByteArray randomData(qsizetype size, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray data(size, '\0');
    for (char &byte : data)
        byte = char(random.bounded(256));
    return data;
}

QByteArray sha256Hex(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

} // namespace Lzk::FakeDevice
