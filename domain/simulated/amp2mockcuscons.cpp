#include "amp2mockdevice.h"
#include "amp2mocklogging.h"
#include "amp2presetscheme.h"

#include <base/binary/binaryconverter.h>
#include <base/binary/cuscon/cusconeqvalue.h>
#include <base/binary/namefromfixedbuffer.h>
#include <base/core/exception.h>
#include <base/core/littleendian.h>
#include <base/core/recordcodec.h>
#include <base/cuscon/definition/cusconctldefinition.h>
#include <base/cuscon/definition/cuscondefinitionrecords.h>
#include <base/device/devicedataextension.h>
#include <base/presettree/dpreset.h>
#include <base/presettree/presettreeutils.h>
#include <base/presettree/treeitemdescription.h>
#include <base/protocol/basicheader.h>
#include <base/protocol/commands/livecommands.h>

#include <QMetaEnum>

namespace Lzl {

using Lzk::CusConCtlType;
using Lzk::CusConMuteValue;
using Lzk::MockDeviceError;
using ErrCode = Lzk::DeviceError::ErrCode;

namespace {

constexpr qsizetype amp2CusConMsgSize = Lzk::tV2CusConDefinitionMsg::byteSize;
constexpr qsizetype amp2CusConCmdSize = 27;
constexpr qsizetype amp2CusConNameSize = 23;
constexpr int amp2MaskedChannels = 32;
constexpr Lzk::PresetTypeId amp2EqEditingType{6501};

CusConMuteValue amp2MuteOf(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<CusConMuteValue>())
        return value.value<CusConMuteValue>();
    return CusConMuteValue(value.toInt());
}

const char *amp2TypeName(CusConCtlType type)
{
    const char *name = QMetaEnum::fromType<CusConCtlType>().valueToKey(int(type));
    return name ? name : "?";
}

QByteArray amp2NameAt(const QByteArray &bytes, qsizetype offset)
{
    return Lzk::nameFromFixedBuffer(bytes.constData() + offset, int(amp2CusConNameSize), true);
}

// The item addresses of a control on this device.
QList<Lzk::TIAddr> amp2ControlAddresses(const Lzk::CusConCtlDefinition &control, quint32 uniqueId)
{
    QList<Lzk::TIAddr> addresses;
    for (const Lzk::CusConConnection &connection : control.connections) {
        if (connection.deviceUniqueId == uniqueId)
            addresses.append(connection.address);
    }
    return addresses;
}

const char *amp2Flag(bool on)
{
    return on ? "true" : "false";
}

} // namespace

QByteArray Amp2MockDevice::processCusConMessage(int msgType,
                                                bool isRead,
                                                Lzk::BasicHeader &reply,
                                                const QByteArray &msgBytes,
                                                const QByteArray &blockData)
{
    if (msgBytes.size() < amp2CusConMsgSize) {
        qCWarning(lcAmp2Mock) << "Custom-controller message too short:" << msgBytes.size();
        throw MockDeviceError(ErrCode::BAD_REQUEST);
    }
    const auto msg = *Lzk::readRecord<Lzk::tV2CusConDefinitionMsg>(msgBytes);
    const QByteArray name = amp2NameAt(msgBytes, 9);
    switch (msgType) {
    case 13:
        if (!isRead) {
            processCusConDefinition(msg, blockData);
            return {};
        } else {
            const auto it = m_cusCons.constFind(name);
            if (it == m_cusCons.cend())
                throw MockDeviceError(ErrCode::UNKNOWN_RESOURCE);
            reply.clearPayload();
            reply.addByteArray(QByteArray(2, '\0') + Lzk::recordBytes(it->first.infoStruct()));
            reply.setMsgType(Lzk::BasicHeader::MsgType(13));
            return it->first.dataForDevice(m_uniqueId, *binaryConverter());
        }
    case 15:
        deleteCusCon(msg.info);
        return {};
    default:
        if (isRead)
            return responseCusConValues(name);
        setCusConValues(name, blockData);
        return {};
    }
}

QByteArray Amp2MockDevice::responseCusConList() const
{
    QByteArray list = QByteArray::fromRawData("\x02\x00\x00\x00", 4);
    for (const CusConEntry &entry : m_cusCons) {
        list += Lzk::recordBytes(entry.first.infoStruct());
        QByteArray display = entry.first.displayName().toLatin1().left(32);
        display.resize(32, '\0');
        list += display;
    }
    return list;
}

void Amp2MockDevice::processCusConDefinition(const Lzk::tV2CusConDefinitionMsg &msg,
                                             const QByteArray &blob)
{
    const QByteArray name
        = Lzk::nameFromFixedBuffer(msg.info.id.data(), int(amp2CusConNameSize), true);
    qCDebug(lcAmp2Mock) << technicalName() << "got controller" << name;
    if (m_cusCons.contains(name)) {
        qCWarning(lcAmp2Mock) << "Unrecognised attempt to overwrite CusCon" << name;
        throw MockDeviceError(ErrCode::UNKNOWN_RESOURCE);
    }
    const quint16 distance = msg.info.trailerSize;
    if (distance < 32 || distance > blob.size())
        throw MockDeviceError(ErrCode::BAD_REQUEST);
    try {
        Lzk::tCusConInfoWithName withName;
        withName.info = msg.info;
        const QByteArray display = blob.mid(blob.size() - distance, 32);
        std::copy(display.cbegin(), display.cend(), withName.name.begin());
        Lzk::CusConDefinition definition(withName);
        definition.readBackFromDevice(m_uniqueId, blob, *binaryConverter());
        Lzk::CusConValues values = definition.buildZeroValues();
        m_cusCons.insert(name, {definition, values});
    } catch (const Lzk::Exception &e) {
        qCDebug(lcAmp2Mock) << "Error in processing cuscon:" << e.what();
        throw MockDeviceError(ErrCode::BAD_REQUEST);
    }
}

QByteArray Amp2MockDevice::responseCusConValues(const QByteArray &name) const
{
    const auto it = m_cusCons.constFind(name);
    if (it == m_cusCons.cend())
        throw MockDeviceError(ErrCode::UNKNOWN_RESOURCE);
    return binaryConverter()->convertCusConValuesToBinaryPlusHeader(it->second);
}

void Amp2MockDevice::setCusConValues(const QByteArray &name, const QByteArray &blob)
{
    const auto it = m_cusCons.find(name);
    if (it == m_cusCons.end()) {
        qCWarning(lcAmp2Mock) << "Received CusConTransfer reffering to non-existing cusCon:"
                              << name;
        throw MockDeviceError(ErrCode::UNKNOWN_RESOURCE);
    }
    const std::optional<Lzk::CusConValues> values
        = binaryConverter()->buildCusConValuesFromBinaryPlusHeader(blob);
    if (!values) {
        qCWarning(lcAmp2Mock) << "Received broken CusCon values:" << blob.toHex();
        throw MockDeviceError(ErrCode::BAD_REQUEST);
    }
    for (const Lzk::CusConValue &value : values->ctlValues) {
        if (value.type == CusConCtlType::Mute
            && amp2MuteOf(value.value) != CusConMuteValue::NoState) {
            qCWarning(lcAmp2Mock)
                << "Setting Mute state via MsgCusConTransfer is not supported => BAD_REQUEST";
            throw MockDeviceError(ErrCode::BAD_REQUEST);
        }
    }
    // Entries beyond the controls would have nothing to act on.
    if (values->ctlValues.size() > qsizetype(it->first.controls().size())
        || !it->first.isConsistentWith(*values)) {
        qCWarning(lcAmp2Mock) << "Received inconsistent CusCon values:" << blob.toHex();
        throw MockDeviceError(ErrCode::BAD_REQUEST);
    }
    it->second = *values;
    updateResourceState();
}

void Amp2MockDevice::processCusConCmd(const QByteArray &payload)
{
    if (payload.size() < amp2CusConCmdSize) {
        qCWarning(lcAmp2Mock) << "Received illegal cuscon cmd:" << payload.toHex();
        throw MockDeviceError(ErrCode::BAD_REQUEST);
    }
    const auto flags = quint8(payload.at(0));
    const QByteArray name = amp2NameAt(payload, 2);
    const int position = quint8(payload.at(25));
    const auto ctlType = CusConCtlType(quint8(payload.at(26)));
    QByteArray rest = payload.mid(amp2CusConCmdSize);
    const auto it = m_cusCons.find(name);
    if (it == m_cusCons.end()) {
        qCWarning(lcAmp2Mock) << "Received cuscon cmd reffering to non-existing cusCon:" << name;
        throw MockDeviceError(ErrCode::UNKNOWN_RESOURCE);
    }
    const Lzk::CusConDefinition &definition = it->first;
    Lzk::CusConValues &values = it->second;

    if (flags & 0x02) {
        if (rest.isEmpty()) {
            qCWarning(lcAmp2Mock) << "Missing bypass flag in tV2CusConLiveCommandMsg";
            throw MockDeviceError(ErrCode::BAD_REQUEST);
        }
        const bool old = values.isBypass;
        values.isBypass = rest.at(0) != 0;
        qCDebug(lcAmp2Mock).nospace()
            << "Setting CusCon Bypass on " << name << " @ " << position << ": " << amp2Flag(old)
            << "-->" << amp2Flag(values.isBypass);
        updateResourceState();
        return;
    }

    if (position >= int(definition.controls().size()) || position >= values.ctlValues.size()) {
        qCWarning(lcAmp2Mock) << "ctlPosition" << position << "not existant in cusCon" << name;
        throw MockDeviceError(ErrCode::UNKNOWN_RESOURCE);
    }
    const Lzk::CusConCtlDefinition &control = definition.controls().at(size_t(position));
    if (ctlType != control.type) {
        qCWarning(lcAmp2Mock) << "ctlType mismatch in cusCon" << name << ": got" << int(ctlType)
                              << "expected" << int(control.type);
        throw MockDeviceError(ErrCode::UNKNOWN_RESOURCE);
    }
    const std::optional<QVariant> value
        = binaryConverter()->trySplitOffSingleCusConValue(rest, ctlType, amp2EqEditingType);
    if (!value) {
        qCWarning(lcAmp2Mock) << "FAIL: unknown ctlType";
        throw MockDeviceError(ErrCode::UNKNOWN_RESOURCE);
    }
    Lzk::CusConValue &entry = values.ctlValues[position];
    switch (entry.type) {
    case CusConCtlType::Mute: {
        qCDebug(lcAmp2Mock) << "Setting absolute" << amp2TypeName(entry.type) << "on" << name << "@"
                            << position << ":" << entry.value << "-->" << *value;
        const CusConMuteValue mute = amp2MuteOf(*value);
        if (mute != CusConMuteValue::NotMuted && mute != CusConMuteValue::Muted)
            throw MockDeviceError(ErrCode::BAD_REQUEST);
        for (const Lzk::TIAddr &channel : amp2ControlAddresses(control, m_uniqueId)) {
            for (const Lzk::TIAddr &output :
                 Amp2::FlexRoute::outputMultiMapForLC(m_livePreset.get(), channel)) {
                m_livePreset->writeValue(
                    output.child(QStringLiteral("mute"), 0), mute == CusConMuteValue::Muted, false);
            }
        }
        storeLivePreset();
        break;
    }
    case CusConCtlType::Gain:
    case CusConCtlType::Delay:
    case CusConCtlType::EqParametric:
        qCDebug(lcAmp2Mock) << "Setting" << amp2TypeName(entry.type) << "on" << name << "@"
                            << position << ":" << entry.value << (entry.isBypass ? "BYPASS" : "-")
                            << "-->" << *value << ((flags & 0x01) ? "BYPASS" : "-");
        entry.value = *value;
        entry.isBypass = flags & 0x01;
        break;
    default:
        qCWarning(lcAmp2Mock) << "FAIL: unsupported ctlCategory";
        throw MockDeviceError(ErrCode::UNKNOWN_RESOURCE);
    }
    updateResourceState();
}

void Amp2MockDevice::deleteCusCon(const Lzk::tCusConInfo &info)
{
    const QByteArray name = Lzk::nameFromFixedBuffer(info.id.data(), int(amp2CusConNameSize), true);
    const auto it = m_cusCons.find(name);
    if (it == m_cusCons.end())
        throw MockDeviceError(ErrCode::UNKNOWN_RESOURCE);
    const CusConEntry entry = *it;
    m_cusCons.erase(it);
    if (!m_livePreset)
        return;
    applyCusConToPreset(entry.first, entry.second, *m_livePreset);
    Lzk::repairRangeViolations(m_livePreset->deviceItem());
    storeLivePreset();
    updateResourceState();
}

quint32 Amp2MockDevice::applyCusConToPreset(const Lzk::CusConDefinition &definition,
                                            const Lzk::CusConValues &values,
                                            Lzk::DPreset &preset) const
{
    quint32 conflicts = 0;
    if (values.isBypass || values.ctlValues.isEmpty())
        return conflicts;
    const qsizetype n = qMin(values.ctlValues.size(), qsizetype(definition.controls().size()));
    for (qsizetype i = 0; i < n; ++i) {
        const Lzk::CusConValue &entry = values.ctlValues.at(i);
        const Lzk::CusConCtlDefinition &control = definition.controls().at(size_t(i));
        if (entry.isBypass)
            continue;
        if (control.type != CusConCtlType::Gain && control.type != CusConCtlType::Delay
            && control.type != CusConCtlType::EqParametric)
            continue;
        for (const Lzk::TIAddr &address : amp2ControlAddresses(control, m_uniqueId)) {
            if (!preset.hasAddress(address))
                continue;
            Lzk::TreeItem *item = preset.itemForAddress(address);
            switch (control.type) {
            case CusConCtlType::Gain: {
                const auto gain = entry.value.value<Lzk::CusConGainValue>();
                item->setChildData(u"gain", item->childData(u"gain", 0).toDouble() + gain.gain);
                item->setChildData(u"mute", item->childData(u"mute", 0).toBool() || gain.isMute);
                break;
            }
            case CusConCtlType::Delay:
                item->setChildData(u"delay192",
                                   item->childData(u"delay192", 0).toInt() + entry.value.toInt());
                break;
            default:
                for (int band = 0; band < control.defaultValueEq.nBands(); ++band) {
                    if (item->mayAdd(u"eq")) {
                        item->createChild(u"eq");
                        continue;
                    }
                    const int channel = address.lastIndex();
                    if (channel < amp2MaskedChannels)
                        conflicts |= 1u << channel;
                    else
                        qCWarning(lcAmp2Mock)
                            << "EQ conflict on channel" << channel << "is beyond the resource mask";
                    break;
                }
                break;
            }
        }
    }
    return conflicts;
}

std::pair<std::unique_ptr<Lzk::DPreset>, quint32> Amp2MockDevice::buildCusConPatchedPreset() const
{
    if (!m_livePreset)
        return {nullptr, 0};
    std::unique_ptr<Lzk::DPreset> patched = m_livePreset->clone();
    quint32 conflicts = 0;
    for (const CusConEntry &entry : m_cusCons)
        conflicts |= applyCusConToPreset(entry.first, entry.second, *patched);
    return {std::move(patched), conflicts};
}

bool Amp2MockDevice::processLiveCmd(const QByteArray &payload)
{
    constexpr qsizetype recordSize = Lzk::tV2LiveCommandMsg::byteSize;
    QByteArray data = payload;
    while (data.size() >= recordSize) {
        const auto record = *Lzk::readRecord<Lzk::tV2LiveCommandMsg>(data);
        data.remove(0, recordSize);
        const Lzk::TIAddr address = Lzk::addressFromMsg(record);
        const auto value = qint32(record.value);
        if (!m_livePreset || address.isEmpty()) {
            qCWarning(lcAmp2Mock) << "Ignoring cmd for addr" << address.toString();
            return false;
        }
        const Lzk::TreeItemDescription *type
            = m_livePreset->itemDescriptionByTag(address.lastTag());
        if (type && !type->connections().isEmpty()) {
            Lzk::TreeItem *parent = m_livePreset->itemForAddressOrNull(address.parent());
            if (!parent || (value != 0 && value != 1)) {
                qCWarning(lcAmp2Mock)
                    << "Unsupported value" << value << "for addr" << address.toString();
                return false;
            }
            if (value == 1) {
                parent->createChild(address.lastTag());
            } else {
                Lzk::TreeItem *child = parent->childOrNull(address.lastTag(), address.lastIndex());
                if (!child) {
                    qCWarning(lcAmp2Mock)
                        << "Ignoring cmd for addr" << address.toString() << ": no such child";
                    return false;
                }
                parent->removeChild(child);
            }
        } else {
            if (!m_livePreset->hasAddress(address)) {
                qCWarning(lcAmp2Mock) << "Ignoring cmd for addr" << address.toString();
                return false;
            }
            Lzk::TreeItem *item = m_livePreset->itemForAddress(address);
            if (record.controlFlags & Lzk::tV2LiveCommandMsg::textPayloadBit) {
                const QByteArray text = data.left(qMax(0, value));
                data.remove(0, text.size());
                const qsizetype end = text.indexOf('\0');
                item->setData(QString::fromLatin1(end < 0 ? text : text.left(end)));
            } else {
                item->setDataFromBinaryImported(value);
            }
        }
        storeLivePreset();
    }
    updateResourceState();
    return true;
}

void Amp2MockDevice::updateResourceState()
{
    quint64 words[8] = {};
    const auto [patched, conflicts] = buildCusConPatchedPreset();
    if (patched) {
        const QList<Lzk::TreeItem *> inputs = patched->deviceItem()->childrenByXmlTag(u"input");
        for (int i = 0; i < inputs.size() && i < 64; ++i) {
            const Lzk::TreeItem *input = inputs.at(i);
            const quint64 bit = quint64(1) << i;
            words[0] |= bit;
            const Lzk::TreeItem *gain = input->childOrNull(u"gain", 0);
            const Lzk::TreeItem *delay = input->childOrNull(u"delay192", 0);
            if (gain && !gain->hasLegalValue())
                words[1] |= bit;
            if (delay && !delay->hasLegalValue())
                words[2] |= bit;
            if (i < amp2MaskedChannels && ((conflicts >> i) & 1))
                words[3] |= bit;
        }
    }
    QByteArray record(66, '\0');
    record[0] = char(Lzk::ExtensionRecordType::ResourceState);
    record[1] = char(66);
    for (int w = 0; w < 8; ++w)
        Lzk::storeLe<quint64>(record.data() + 2 + 8 * w, words[w]);
    Lzk::DeviceDataExtension::replaceResourceState(m_dataExtension, record, 0);
    emit deviceDataChanged(this);
}

} // namespace Lzl
