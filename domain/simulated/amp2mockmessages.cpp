#include "amp2mockdevice.h"
#include "amp2mocklogging.h"

#include <base/core/littleendian.h>
#include <base/core/recordcodec.h>
#include <base/presettree/dpreset.h>
#include <base/protocol/basicheader.h>
#include <base/protocol/commands/commandflags.h>
#include <base/protocol/monitoring/monitoringdata.h>

#include <QTimer>

#include <cmath>
#include <optional>

namespace Lzl {

using Lzk::BasicHeader;
using Lzk::MockDeviceError;
using ErrCode = Lzk::DeviceError::ErrCode;

namespace {

constexpr int amp2MonitoredInputs = 12;
constexpr int amp2MonitoredOutputs = 4;
constexpr int amp2ReportedInputTypes = 8;
constexpr quint8 amp2NoInputType = 16;

std::optional<std::mt19937> &amp2Generator()
{
    static std::optional<std::mt19937> generator;
    return generator;
}

// Exponential with rate 4, scaled by 0.9.
float amp2Level(std::mt19937 &generator)
{
    const float u = float(double(generator()) / 4294967296.0);
    return 0.9f * (-std::log(1.0f - u) / 4.0f);
}

quint8 amp2Byte(const QByteArray &bytes, qsizetype i)
{
    return i < bytes.size() ? quint8(bytes.at(i)) : 0;
}

QString amp2Binary(quint8 value)
{
    return QStringLiteral("0b%1").arg(value, 0, 2);
}

} // namespace

std::mt19937 &Amp2MockDevice::randomGenerator()
{
    std::optional<std::mt19937> &generator = amp2Generator();
    if (!generator)
        generator.emplace();
    return *generator;
}

void Amp2MockDevice::resetRandomGenerator()
{
    amp2Generator().emplace();
}

QList<int> Amp2MockDevice::supportedFlagsForMessageType(int msgType, bool)
{
    switch (msgType) {
    case 1:
    case 2:
    case 5:
    case 6:
    case 16:
        return {0};
    case 3:
        return {1, 3, 5, 6};
    case 4:
        return {0, 3};
    case 7:
        return {0, 1, 2};
    case 14:
        return {0, 1};
    default:
        return {};
    }
}

std::pair<Lzk::AbstractHeaderPtr, QByteArray>
Amp2MockDevice::executeCmd(const Lzk::DeviceCommand &cmd)
{
    const auto *request = dynamic_cast<const BasicHeader *>(cmd.header.get());
    if (!request)
        throw MockDeviceError(ErrCode::BAD_REQUEST);
    const int type = request->msgType();
    const qsizetype wordOffset = request->isFlagSet(BasicHeader::StatusBit::BLS) ? 4 : 0;
    const QByteArray msg = request->msgData().mid(wordOffset);
    if (!request->genericMsg()) {
        qCWarning(lcAmp2Mock) << "Received packet" << request->toString() << "contains no msg";
        throw MockDeviceError(ErrCode::BAD_REQUEST);
    }
    const quint32 word = Lzk::loadLe<quint32>(msg.constData());
    const auto crt = quint8(word & 0xFF);
    const QList<int> accepted = supportedFlagsForMessageType(type);
    for (int bit = 0; bit < 8; ++bit) {
        if ((crt >> bit) & 1 && !accepted.contains(bit)) {
            qCWarning(lcAmp2Mock).noquote() << "Received packet" << request->toString()
                                            << "contains unsupported CRT flags" << amp2Binary(crt);
            throw MockDeviceError(ErrCode::BAD_REQUEST);
        }
    }

    auto reply = std::make_shared<BasicHeader>(*request);
    reply->setFlag(BasicHeader::StatusBit::RES, true);
    reply->setFlag(BasicHeader::StatusBit::EXP, false);
    reply->setUniqueId(m_uniqueId);
    const bool isRead = request->isFlagSet(BasicHeader::StatusBit::REQ);
    QByteArray data;

    switch (type) {
    case 1:
        if (processLiveCmd(msg)) {
            m_liveModified = true;
        } else {
            // The error record leads the payload, so the host can read its code.
            reply->clearPayload();
            reply->setError(Lzk::DeviceError(ErrCode::BAD_REQUEST));
        }
        break;
    case 2:
        if (isRead)
            data = responseDeviceData();
        else
            setDeviceData(msg);
        break;
    case 3:
        if (isRead) {
            data = processPresetListRead(word);
        } else {
            processPresetReorderCmd(*Lzk::readRecord<Lzk::tV2PresetListHeader>(msg), cmd.blockData);
        }
        break;
    case 4:
        processActivePreset(*request, *reply, msg, wordOffset);
        break;
    case 5:
        m_presets.erase(Index{amp2Byte(msg, 2), bool(crt & 1), amp2Byte(msg, 3)});
        updatePresetList();
        break;
    case 6: {
        const quint8 idx = amp2Byte(msg, 2);
        const Index index{idx, idx != 255 && (crt & 1), amp2Byte(msg, 3)};
        if (isRead)
            data = responsePreset(index);
        else
            setPreset(index, cmd.blockData, (word >> 8) & 1);
        break;
    }
    case 7:
        if (isRead)
            throw MockDeviceError(ErrCode::BAD_REQUEST);
        processEraseFlashCmd(word);
        break;
    case 9:
        processConnectionPulse(msg);
        break;
    case 13:
    case 15:
    case 16:
        data = processCusConMessage(type, isRead, *reply, msg, cmd.blockData);
        break;
    case 14:
        processCusConCmd(msg);
        break;
    default:
        qCWarning(lcAmp2Mock) << "Unsupported cmd:" << type;
        throw MockDeviceError(ErrCode::BAD_REQUEST);
    }
    return {reply, data};
}

QByteArray Amp2MockDevice::processPresetListRead(quint32 genericWord) const
{
    const auto crt = quint8(genericWord & 0xFF);
    if ((crt & 0x02) && (crt & 0x20))
        throw MockDeviceError(ErrCode::BAD_REQUEST);
    if (crt & 0x02)
        return responseCusConList();
    if (crt & 0x20)
        return m_useXoverFixture ? xoverInfoFixture(true)
                                 : buildXoverInfos((genericWord >> 11) & 1);
    if (crt & 0x40)
        return buildPowerAmpInfos();
    return responsePresetList((genericWord >> 8) & 1, (genericWord >> 9) & 1);
}

QByteArray Amp2MockDevice::responsePresetList(bool infoFormat2, bool withLibraryVersion) const
{
    QByteArray reply(4, '\0');
    reply[0] = char((infoFormat2 ? 0x10 : 0) | (withLibraryVersion ? 0x40 : 0));
    reply[2] = char(quint8(m_presetList.headerValue()));
    if (withLibraryVersion) {
        const char version[] = {4, char(m_presetLibraryVersion), 0, 0};
        reply.append(version, 4);
    }
    reply += infoFormat2 ? m_presetList.toBinary2() : m_presetList.toBinary();
    return reply;
}

void Amp2MockDevice::processActivePreset(const BasicHeader &request,
                                         BasicHeader &reply,
                                         const QByteArray &msg,
                                         qsizetype)
{
    if (request.isFlagSet(BasicHeader::StatusBit::REQ)) {
        const Index active = activePresetIdx_();
        QByteArray state(6, '\0');
        state[1] = char(0x08 | (active.up ? 0x02 : 0) | (m_liveModified ? 0x01 : 0));
        state[2] = char(active.idx);
        state[4] = char(active.bank);
        reply.clearPayload();
        reply.addByteArray(state);
        reply.setMsgType(BasicHeader::MsgType(4));
        return;
    }

    const auto crt = amp2Byte(msg, 0);
    const bool longForm = amp2Byte(msg, 1) & 0x08;
    Index index{amp2Byte(msg, 2), bool(amp2Byte(msg, 1) & 0x02), 0};
    if (longForm) {
        if (msg.size() < 6) {
            qCCritical(lcAmp2Mock) << "Got broken (too small) msg of type" << 4;
            index = Lzk::PresetInfoList::ActiveIndex;
        } else {
            index.bank = amp2Byte(msg, 4);
        }
    }
    // Recalling an empty slot would leave the device without a live preset.
    if (!(index == Lzk::PresetInfoList::ActiveIndex) && !m_presets.count(index)) {
        qCWarning(lcAmp2Mock) << "Recall of a slot that holds no preset:" << index;
        throw MockDeviceError(ErrCode::UNKNOWN_RESOURCE);
    }
    const bool keep = crt & quint8(Lzk::PresetRecallFlag::Dirty);
    setActivePreset(index, Index{0, false, 0}, keep && m_liveModified);
    m_presets[Lzk::PresetInfoList::ActiveIndex] = responsePreset(activePresetIdx_());
    updateLivePreset();
    updateResourceState();
    if (!keep)
        m_liveModified = false;
}

void Amp2MockDevice::processEraseFlashCmd(quint32 genericWord)
{
    const auto flags = quint8(genericWord & 0xFF);
    if (flags & 0x01) {
        qCDebug(lcAmp2Mock) << "Erasing Factory Preset Libs...";
        m_presetLibraryVersion = 255;
        deleteFactoryPresets();
    } else if (flags & 0x04) {
        qCDebug(lcAmp2Mock) << "Erasing CusCons...";
        m_cusCons.clear();
        updateResourceState();
    } else if (flags & 0x02) {
        resetLivePreset();
    } else {
        resetDevice();
    }
}

void Amp2MockDevice::processConnectionPulse(const QByteArray &payload)
{
    const quint16 timeout = quint16(amp2Byte(payload, 2) | (amp2Byte(payload, 3) << 8));
    const quint8 period = amp2Byte(payload, 4);
    if (period != 0)
        m_monitoringTimer->start(int(period) * 10);
    else
        m_monitoringTimer->stop();
    m_connectionTimer->start(timeout);
}

void Amp2MockDevice::onConnectionTimeout()
{
    qCDebug(lcAmp2Mock) << "Mock: Live Mode connection timed out";
    m_monitoringTimer->stop();
}

void Amp2MockDevice::sendMonitoringPacket()
{
    if (!isOnline())
        return;
    std::mt19937 &generator = randomGenerator();
    float inputs[amp2MonitoredInputs];
    float outputs[amp2MonitoredOutputs];
    for (float &level : inputs)
        level = amp2Level(generator);
    for (float &level : outputs)
        level = amp2Level(generator);

    QByteArray block;
    block.append(QByteArray::fromRawData("\x01\x0c\x04\x02", 4));
    block.append(QByteArray::fromRawData("\x07\x20\x06\x14", 4));

    QByteArray status(32, '\0');
    status[0] = 0x07;
    Lzk::storeLe<quint16>(status.data() + 4, 4500);
    Lzk::storeLe<quint16>(status.data() + 6, 4500);
    for (int i = 0; i < 4; ++i) {
        Lzk::storeLe<quint16>(status.data() + 8 + 2 * i, 224);
        status[16 + i] = 42;
    }
    block += status;

    QByteArray signal(20, '\0');
    quint32 present = 0;
    quint32 clipped = 0;
    for (int i = 0; i < amp2MonitoredInputs; ++i) {
        if (std::abs(inputs[i]) > 0.00001f)
            present |= 1u << i;
        if (inputs[i] > 0.99f)
            clipped |= 1u << i;
    }
    Lzk::storeLe<quint32>(signal.data(), present);
    Lzk::storeLe<quint32>(signal.data() + 4, clipped);
    QList<Lzk::TreeItem *> liveInputs;
    if (m_livePreset)
        liveInputs = m_livePreset->deviceItem()->childrenByXmlTag(u"input");
    for (int i = 0; i < amp2ReportedInputTypes; ++i) {
        const Lzk::TreeItem *input = i < liveInputs.size() ? liveInputs.at(i) : nullptr;
        const Lzk::TreeItem *inputType = input ? input->childOrNull(u"inputtype", 0) : nullptr;
        signal[8 + i]
            = char(inputType ? quint8(inputType->value().toInt() & 0xFF) : amp2NoInputType);
    }
    block += signal;

    QByteArray levels(4 * (amp2MonitoredInputs + amp2MonitoredOutputs), '\0');
    for (int i = 0; i < amp2MonitoredInputs; ++i)
        Lzk::storeLe<float>(levels.data() + 4 * i, inputs[i]);
    for (int i = 0; i < amp2MonitoredOutputs; ++i)
        Lzk::storeLe<float>(levels.data() + 4 * (amp2MonitoredInputs + i), outputs[i]);
    block += levels;

    for (const float x : outputs) {
        Lzk::tSignalSummaryExtensionBlock summary;
        summary.limiterFactor1 = x > 1.0f ? 1.0f / x : 1.0f;
        summary.limiterFactor2 = 1.0f;
        summary.meterLevel = quint8(int(x * 50.0f + 100.0f) & 0xFF);
        block += Lzk::recordBytes(summary);
    }
    emit receivedMonitoringData(this, Lzk::MonitoringData(block), 0);
}

} // namespace Lzl
