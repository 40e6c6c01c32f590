#include "zprmockdevice.h"
#include "zprmocklog.h"

#include <base/binary/namefromfixedbuffer.h>
#include <base/core/recordcodec.h>
#include <base/presettree/dpreset.h>
#include <base/presettree/treeitem.h>
#include <base/protocol/basicheader.h>
#include <base/protocol/commands/livecommands.h>
#include <base/protocol/commands/v2payloads.h>
#include <base/protocol/monitoring/monitoringdata.h>

#include <QTimer>
#include <QtEndian>

#include <array>
#include <cmath>

namespace Lzl {

namespace ZprMockCommands {

using Lzk::BasicHeader;
using Lzk::DeviceError;
using Lzk::MockDeviceError;

constexpr std::array<float, 23> levelTable{
    0.02f, 0.05f, 0.1f, 0.04f, 0.2f,  0.03f, 0.5f,   0.45f, 0.006f, 0.7f,   0.09f, 1.5f,
    0.6f,  0.1f,  0.8f, 0.07f, 0.05f, 0.15f, 0.015f, 0.02f, 0.003f, 0.002f, 0.014f};
constexpr int nInputLevels = 4;
constexpr int nOutputLevels = 6;
constexpr int pulseSize = 5;
constexpr int cusConCmdSize = 27;

// Shared by every simulated ZPR device, as on the GUI thread only.
int s_levelCounter = 0;

[[noreturn]] void refuse(DeviceError::ErrCode code)
{
    throw MockDeviceError(code);
}

// The 34-byte info record at the generic word; a short payload counts as zero bytes.
QByteArray infoRecordOf(const QByteArray &payload)
{
    if (payload.size() < Lzk::tV2CusConDefinitionMsg::byteSize)
        return {};
    return payload.left(Lzk::tV2CusConDefinitionMsg::byteSize);
}

QByteArray controllerNameOf(const QByteArray &record)
{
    if (record.size() < Lzk::tV2CusConDefinitionMsg::byteSize)
        return {};
    return Lzk::nameFromFixedBuffer(record.constData() + 9, int(Lzk::tCusConInfo::idSize), true);
}

} // namespace ZprMockCommands

using namespace ZprMockCommands;

quint8 ZprMockDevice::supportedFlagsForMessageType(int msgType, bool)
{
    switch (msgType) {
    case 1:
    case 2:
    case 4:
    case 5:
    case 6:
        return 0x01;
    case 3:
        return 0x07;
    default:
        return 0x00;
    }
}

std::pair<Lzk::AbstractHeaderPtr, QByteArray>
ZprMockDevice::executeCmd(const Lzk::DeviceCommand &cmd)
{
    const auto *command = dynamic_cast<const BasicHeader *>(cmd.header.get());
    const std::optional<Lzk::tGenericMsg> word = command ? command->genericMsg() : std::nullopt;
    if (!word) {
        qCWarning(lcZprMock) << "Received packet contains no msg";
        refuse(DeviceError::ErrCode::BAD_REQUEST);
    }
    const int type = command->msgType();
    const bool isRequest = command->isFlagSet(BasicHeader::StatusBit::REQ);
    const quint8 flags = word->flags;
    if (flags & ~supportedFlagsForMessageType(type, isRequest)) {
        qCWarning(lcZprMock) << "Received packet contains unsupported CRT flags";
        refuse(DeviceError::ErrCode::BAD_REQUEST);
    }
    // The payload from the generic word on, without the block size.
    QByteArray payload = command->msgData();
    if (command->isFlagSet(BasicHeader::StatusBit::BLS))
        payload.remove(0, 4);

    auto reply = std::make_shared<BasicHeader>(command->data());
    reply->setFlag(BasicHeader::StatusBit::RES, true);
    reply->setFlag(BasicHeader::StatusBit::EXP, false);
    reply->setUniqueId(m_uniqueId);
    QByteArray data;

    const auto &bytes = word->data;
    switch (type) {
    case 1:
        processLiveCmd(payload);
        m_liveModified = true;
        setActivePreset(m_activeIdx, m_baseIdx, true);
        break;
    case 2:
        if (isRequest)
            data = responseDeviceData();
        else
            setDeviceData(payload);
        break;
    case 3:
        if (isRequest) {
            data = (flags & 0x02) ? responseCusConList() : responsePresetList();
        } else {
            if (flags != 5) {
                qCWarning(lcZprMock) << "Preset list write with flags" << flags;
                refuse(DeviceError::ErrCode::BAD_REQUEST);
            }
            setPresetOrder(payload.mid(4));
        }
        break;
    case 4:
        if (isRequest) {
            reply->clearPayload();
            reply->setMsgType(BasicHeader::MsgType(4));
            const QByteArray active = activeWord();
            reply->addData(active.constData(), active.size());
        } else {
            recall(Index{bytes[1], bool(bytes[0] & 0x02), 0});
        }
        break;
    case 5:
        deletePreset(Index{bytes[1], bool(flags & 0x01), bytes[2]});
        break;
    case 6: {
        const quint8 number = bytes[1];
        const Index index{number, number != 255 && (flags & 0x01), bytes[2]};
        if (isRequest)
            data = responsePreset(index);
        else
            setPreset(index, cmd.blockData);
        break;
    }
    case 7:
        resetDevice();
        break;
    case 9:
        processConnectionPulse(payload);
        break;
    case 13: {
        const QByteArray record = infoRecordOf(payload);
        if (isRequest)
            data = readCusConDefinition(controllerNameOf(record), *reply);
        else
            processControllerDefinition(record, cmd.blockData);
        break;
    }
    case 14:
        processCusConCmd(payload);
        break;
    case 15: {
        const QByteArray record = infoRecordOf(payload);
        if (record.isEmpty())
            refuse(DeviceError::ErrCode::UNKNOWN_RESOURCE);
        deleteCusCon(Lzk::loadRecord<Lzk::tCusConInfo>(record.constData() + 2));
        break;
    }
    case 16:
        data = responseCusConValues(controllerNameOf(infoRecordOf(payload)));
        break;
    default:
        qCWarning(lcZprMock) << "Unsupported cmd:" << type;
        refuse(DeviceError::ErrCode::BAD_REQUEST);
    }
    return {reply, data};
}

QByteArray ZprMockDevice::activeWord() const
{
    QByteArray word(4, '\0');
    word[1] = char((m_liveModified ? 0x01 : 0) | (m_activeIdx.up ? 0x02 : 0) | 0x04);
    word[2] = char(m_activeIdx.idx);
    word[3] = char(m_baseIdx.idx);
    return word;
}

bool ZprMockDevice::processLiveCmd(const QByteArray &payload)
{
    constexpr qsizetype recordSize = Lzk::tV2LiveCommandMsg::byteSize;
    qsizetype pos = 0;
    while (payload.size() - pos >= recordSize) {
        const Lzk::tV2LiveCommandMsg msg
            = Lzk::loadRecord<Lzk::tV2LiveCommandMsg>(payload.constData() + pos);
        pos += recordSize;
        if (msg.controlFlags & Lzk::tV2LiveCommandMsg::textPayloadBit) {
            // A text value: its bytes follow the record and are not further records.
            if (msg.value > quint64(payload.size() - pos))
                break;
            pos += qsizetype(msg.value);
            qCDebug(lcZprMock) << "Ignoring text value for addr"
                               << Lzk::addressFromMsg(msg).toString();
            continue;
        }
        const Lzk::TIAddr address = Lzk::addressFromMsg(msg);
        Lzk::TreeItem *item = m_livePreset ? m_livePreset->itemForAddressOrNull(address) : nullptr;
        if (!item) {
            qCDebug(lcZprMock) << "Ignoring cmd for addr" << address.toString();
            continue;
        }
        item->setDataFromBinaryImported(int(msg.value));
        storeLiveImage();
        updateResourceState();
    }
    return true;
}

void ZprMockDevice::processConnectionPulse(const QByteArray &payload)
{
    if (payload.size() < pulseSize) {
        qCWarning(lcZprMock) << "Connection pulse too short:" << payload.size();
        refuse(DeviceError::ErrCode::BAD_REQUEST);
    }
    const quint16 timeoutMs = qFromLittleEndian<quint16>(payload.constData() + 2);
    const quint8 period = quint8(payload.at(4));
    if (!m_connectionTimer->isActive())
        qCDebug(lcZprMock) << "Connection, monitoring period:" << period << "cs,"
                           << "timeout:" << timeoutMs << "ms";
    if (period)
        m_monitoringTimer->start(int(period) * 10);
    else
        m_monitoringTimer->stop();
    m_connectionTimer->start(timeoutMs);
}

void ZprMockDevice::onConnectionTimeout()
{
    qCDebug(lcZprMock) << "Mock: Live Mode connection timed out";
    m_monitoringTimer->stop();
}

bool ZprMockDevice::isMonitoring() const
{
    return m_monitoringTimer->isActive();
}

bool ZprMockDevice::isConnected() const
{
    return m_connectionTimer->isActive();
}

void ZprMockDevice::resetLevelCounter()
{
    s_levelCounter = 0;
}

QList<float> ZprMockDevice::outputGains() const
{
    QList<float> gains;
    if (!m_livePreset)
        return gains;
    const Lzk::TreeItem *device = m_livePreset->deviceItem();
    for (const Lzk::TreeItem *output : device->childrenByXmlTag(u"output")) {
        const Lzk::TreeItem *mute = output->childOrNull(u"mute", 0);
        const Lzk::TreeItem *gain = output->childOrNull(u"gain", 0);
        if (mute && mute->value().toBool()) {
            gains.append(0.0f);
            continue;
        }
        const float gainDb = gain ? gain->value().toFloat() : 0.0f;
        gains.append(std::exp(gainDb * 0.115129255f));
    }
    return gains;
}

void ZprMockDevice::sendMonitoringPacket()
{
    if (!isOnline())
        return;
    std::array<float, nInputLevels + nOutputLevels> levels{};
    for (int i = 0; i < int(levels.size()); ++i)
        levels[i] = levelTable[(s_levelCounter + 1 + i) % levelTable.size()];
    s_levelCounter = (s_levelCounter + int(levels.size())) % int(levelTable.size());

    const QList<float> gains = outputGains();
    for (int i = 0; i < nOutputLevels && i < gains.size(); ++i)
        levels[nInputLevels + i] *= gains.at(i);

    QByteArray packet;
    Lzk::RecordWriter writer(packet);
    for (const quint8 b : {1, nInputLevels, nOutputLevels, 2, 1, 4, 4, 8})
        writer(quint8(b));
    for (int i = 0; i < 4 + 8; ++i)
        writer(quint8(0));
    for (const float level : levels)
        writer(level);
    for (int i = 0; i < nOutputLevels; ++i) {
        const float level = levels[nInputLevels + i];
        Lzk::tSignalSummaryExtensionBlock summary;
        summary.limiterFactor1 = level > 1.0f ? 1.0f / level : 1.0f;
        summary.limiterFactor2 = 1.0f;
        summary.meterLevel = quint8(int(level * 50.0f + 100.0f) & 0xFF);
        writer(summary);
    }
    emit receivedMonitoringData(this, Lzk::MonitoringData(packet), 0);
}

} // namespace Lzl
