#include "bsamockdevice.h"
#include "bsamocklogging.h"

#include <base/binary/binaryerrors.h>
#include <base/core/recordcodec.h>
#include <base/presettree/dpreset.h>
#include <base/presettree/tibaddr.h>
#include <base/presettree/treeitem.h>
#include <base/presettree/treeitemaddresshelper.h>
#include <base/protocol/basicheader.h>
#include <base/protocol/commands/commandflags.h>
#include <base/protocol/commands/livecommands.h>
#include <base/protocol/monitoring/monitoringdata.h>

#include <QTimer>

#include <array>
#include <cmath>

namespace Lzl {

namespace BsaCommands {

using ErrCode = Lzk::DeviceError::ErrCode;

constexpr std::array<float, 11> levelPattern{
    0.3f, 0.15f, 0.2f, 0.25f, 0.3f, 0.6f, 0.9f, 1.5f, 0.8f, 0.4f, 0.35f};
// ln(10) / 20: dB to a linear factor through exp.
constexpr double dbToNeper = 0.115129255;
constexpr int pulseSize = 5;
constexpr int blockSizeField = 4;
constexpr int activeRecordSize = 6;
constexpr int maxMonitoredOutputs = 255;
constexpr int monitoringExtensionSize = 16;
constexpr quint8 monitoringInputtype = 3;

// Flag bits of a preset-list read and of an active-preset write.
constexpr quint8 mappingReadFlag = 0x08;
constexpr quint8 encoderReturnFlag = 0x04;

[[noreturn]] void refuse(ErrCode code)
{
    throw Lzk::MockDeviceError(code);
}

} // namespace BsaCommands

QList<int> BsaMockDevice::supportedFlagsForMessageType(int msgType, bool request)
{
    Q_UNUSED(request)
    switch (Lzk::V2MsgType(msgType)) {
    case Lzk::V2MsgType::LiveCmd:
    case Lzk::V2MsgType::DeviceData:
    case Lzk::V2MsgType::EraseFlash:
        return {0};
    case Lzk::V2MsgType::PresetList:
        return {3, 5, 6};
    case Lzk::V2MsgType::ActivePreset:
        return {0, 2};
    default:
        return {};
    }
}

std::pair<Lzk::AbstractHeaderPtr, QByteArray>
BsaMockDevice::executeCmd(const Lzk::DeviceCommand &cmd)
{
    const auto *request = dynamic_cast<const Lzk::BasicHeader *>(cmd.header.get());
    if (!request) {
        qCWarning(lcBsaMock) << "Received packet contains no msg";
        BsaCommands::refuse(BsaCommands::ErrCode::BAD_REQUEST);
    }
    qCDebug(lcBsaMock).noquote() << "BsaMockDevice received cmd:" << request->toString();

    const std::optional<Lzk::tGenericMsg> generic = request->genericMsg();
    if (!generic) {
        qCWarning(lcBsaMock) << "Received packet contains no msg";
        BsaCommands::refuse(BsaCommands::ErrCode::BAD_REQUEST);
    }
    const int msgType = request->msgType();
    const bool isRequest = request->isRequest();
    const quint8 flags = generic->flags;
    const QList<int> allowed = supportedFlagsForMessageType(msgType, isRequest);
    for (int bit = 0; bit < 8; ++bit) {
        if (((flags >> bit) & 1) && !allowed.contains(bit)) {
            qCWarning(lcBsaMock) << "Received packet contains unsupported CRT flags";
            BsaCommands::refuse(BsaCommands::ErrCode::BAD_REQUEST);
        }
    }

    auto reply = std::make_shared<Lzk::BasicHeader>(request->data());
    reply->setFlag(Lzk::BasicHeader::StatusBit::RES, true);
    reply->setFlag(Lzk::BasicHeader::StatusBit::EXP, false);
    reply->setUniqueId(m_uniqueId);
    QByteArray replyData;

    const QByteArray word = Lzk::recordBytes(*generic);
    const auto byte = [&word](int k) { return quint8(word.at(k)); };
    QByteArray payload = request->msgData();
    if (request->isBlockTransfer())
        payload.remove(0, BsaCommands::blockSizeField);
    // Types 5 and 6 allow no flag bit, so their user flag is always clear.
    const Index addressed{byte(2), bool(flags & 0x01), byte(3)};

    switch (Lzk::V2MsgType(msgType)) {
    case Lzk::V2MsgType::LiveCmd:
        processLiveCmd(payload);
        m_liveModified = true;
        break;
    case Lzk::V2MsgType::DeviceData:
        if (isRequest)
            replyData = responseDeviceData();
        else
            setDeviceData(payload);
        break;
    case Lzk::V2MsgType::PresetList:
        if (isRequest && (flags & BsaCommands::mappingReadFlag)) {
            replyData = responsePresetMapping();
        } else if (isRequest) {
            replyData = responsePresetList(byte(1) & 0x01, byte(1) & 0x02, byte(1) & 0x04);
        } else {
            try {
                processPresetReorderCmd(word, cmd.blockData);
            } catch (const Lzk::SplitOffParseFailed &e) {
                qCWarning(lcBsaMock) << "Preset-list write too short:" << e.message();
                BsaCommands::refuse(BsaCommands::ErrCode::BAD_REQUEST);
            }
        }
        break;
    case Lzk::V2MsgType::ActivePreset:
        if (isRequest) {
            const Index active = activePresetIdx_();
            QByteArray record(BsaCommands::activeRecordSize, '\0');
            record[1] = char((m_liveModified ? 0x01 : 0) | (active.up ? 0x02 : 0) | 0x08);
            record[2] = char(active.idx);
            record[4] = char(active.bank);
            reply->clearPayload();
            reply->setMsgType(Lzk::BasicHeader::MsgType(Lzk::V2MsgType::ActivePreset));
            reply->addByteArray(record);
        } else {
            // The recall addresses bank 0: byte 4 of the host's payload is not read.
            const Index selected = (flags & BsaCommands::encoderReturnFlag)
                                       ? encoderPresetIdx()
                                       : Index{byte(2), bool(byte(1) & 0x02), 0};
            selectPreset(selected);
            m_liveModified = false;
        }
        break;
    case Lzk::V2MsgType::ErasePreset:
        deletePreset(addressed);
        break;
    case Lzk::V2MsgType::Preset:
        if (isRequest)
            replyData = responsePreset(addressed);
        else
            setPreset(addressed, cmd.blockData);
        break;
    case Lzk::V2MsgType::EraseFlash:
        if (isRequest)
            BsaCommands::refuse(BsaCommands::ErrCode::BAD_REQUEST);
        processEraseFlashCmd(flags);
        break;
    case Lzk::V2MsgType::LiveMode:
        processConnectionPulse(payload);
        break;
    default:
        qCWarning(lcBsaMock) << "Unsupported cmd:" << msgType;
        BsaCommands::refuse(BsaCommands::ErrCode::BAD_REQUEST);
    }
    return {reply, replyData};
}

void BsaMockDevice::processLiveCmd(const QByteArray &payload)
{
    Lzk::RecordReader reader(payload);
    bool changed = false;
    while (reader.remaining() >= Lzk::tV2LiveCommandMsg::byteSize) {
        Lzk::tV2LiveCommandMsg msg;
        reader(msg);
        const Lzk::TIAddr addr = Lzk::addressFromMsg(msg);
        if (msg.controlFlags & Lzk::tV2LiveCommandMsg::textPayloadBit) {
            // Text values are not applied; their bytes are not further records.
            reader.skip(std::min<qsizetype>(qsizetype(msg.value), reader.remaining()));
            qCDebug(lcBsaMock).noquote() << "Ignoring text cmd for addr" << addr.toString();
            continue;
        }
        Lzk::TreeItem *item = m_livePreset ? m_livePreset->itemForAddressOrNull(addr) : nullptr;
        if (!item) {
            qCDebug(lcBsaMock).noquote() << "Ignoring cmd for addr" << addr.toString();
            continue;
        }
        item->setDataFromBinaryImported(int(msg.value));
        changed = true;
    }
    if (changed)
        m_presetImages[Lzk::PresetInfoList::ActiveIndex]
            = describeImage(encode(*m_livePreset), *m_livePreset);
}

void BsaMockDevice::processConnectionPulse(const QByteArray &payload)
{
    if (payload.size() < BsaCommands::pulseSize) {
        qCWarning(lcBsaMock) << "Connection pulse of" << payload.size() << "bytes";
        BsaCommands::refuse(BsaCommands::ErrCode::BAD_REQUEST);
    }
    const auto timeoutMs = Lzk::loadLe<quint16>(payload.constData() + 2);
    const auto period = quint8(payload.at(4));
    if (!m_connectionTimer->isActive())
        qCDebug(lcBsaMock) << "Connection, monitoring period:" << int(period) << "cs,"
                           << "timeout:" << timeoutMs << "ms";
    if (period != 0)
        m_monitoringTimer->start(int(period) * 10);
    else
        m_monitoringTimer->stop();
    m_connectionTimer->start(int(timeoutMs));
}

void BsaMockDevice::onConnectionTimeout()
{
    qCDebug(lcBsaMock) << "Mock: Live Mode connection timed out";
    m_monitoringTimer->stop();
}

bool BsaMockDevice::isMonitoring() const
{
    return m_monitoringTimer->isActive();
}

bool BsaMockDevice::isConnected() const
{
    return m_connectionTimer->isActive();
}

float BsaMockDevice::drawLevel()
{
    s_levelCursor = (s_levelCursor + 1) % int(BsaCommands::levelPattern.size());
    return BsaCommands::levelPattern.at(size_t(s_levelCursor));
}

QList<float> BsaMockDevice::outputGains() const
{
    if (!m_livePreset)
        return {};
    const QList<float> gains = Lzk::floatValuesForAddress(
        m_livePreset.get(), Lzk::TIBAddr{"device", "output", Lzk::TIBAddr::Wildcard(), "gain"});
    const QList<bool> mutes = Lzk::boolValuesForAddress(
        m_livePreset.get(), Lzk::TIBAddr{"device", "output", Lzk::TIBAddr::Wildcard(), "mute"});
    QList<float> factors;
    factors.reserve(gains.size());
    for (qsizetype i = 0; i < gains.size(); ++i) {
        const bool muted = i < mutes.size() && mutes.at(i);
        factors.append(muted ? 0.0f
                             : float(std::exp(double(gains.at(i)) * BsaCommands::dbToNeper)));
    }
    return factors;
}

QByteArray BsaMockDevice::buildMonitoringPacket()
{
    const int n = m_livePreset ? std::min(Lzk::TreeItemAddressHelper::nOutputs(m_livePreset.get()),
                                          BsaCommands::maxMonitoredOutputs)
                               : 0;
    const float input = drawLevel();
    QList<float> outputs;
    outputs.reserve(n);
    for (int i = 0; i < n; ++i)
        outputs.append(drawLevel());
    const QList<float> factors = outputGains();
    for (int i = 0; i < n && i < factors.size(); ++i)
        outputs[i] *= factors.at(i);

    QByteArray packet;
    Lzk::RecordWriter writer(packet);
    writer(quint8(1),
           quint8(1),
           quint8(n),
           quint8(1),
           quint8(2),
           quint8(BsaCommands::monitoringExtensionSize));
    std::array<quint8, BsaCommands::monitoringExtensionSize> extension{};
    extension[3] = BsaCommands::monitoringInputtype;
    writer(extension);
    writer(input);
    for (const float level : std::as_const(outputs))
        writer(level);
    return packet;
}

void BsaMockDevice::sendMonitoringPacket()
{
    if (!isOnline())
        return;
    const QByteArray packet = buildMonitoringPacket();
    emit receivedMonitoringData(this, Lzk::MonitoringData(packet), 0);
}

} // namespace Lzl
