#include "zprmockdevice.h"
#include "zprmocklog.h"

#include <base/binary/binaryconverter.h>
#include <base/binary/cuscon/cusconeqvalue.h>
#include <base/binary/namefromfixedbuffer.h>
#include <base/core/recordcodec.h>
#include <base/device/idtables.h>
#include <base/presettree/dpreset.h>
#include <base/presettree/presettreeutils.h>
#include <base/presettree/treeitem.h>
#include <base/protocol/basicheader.h>
#include <base/protocol/commands/tcusconinfo.h>

#include <QtEndian>

namespace Lzl {

namespace ZprMockCusCon {

using Lzk::DeviceError;
using Lzk::MockDeviceError;

constexpr qsizetype definitionRecordSize = 34;
constexpr qsizetype commandRecordSize = 27;
constexpr int maxChannelBits = 64;

bool muteOf(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<Lzk::CusConMuteValue>())
        return value.value<Lzk::CusConMuteValue>() == Lzk::CusConMuteValue::Muted;
    return value.toBool();
}

QString valueText(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<Lzk::CusConGainValue>()) {
        const auto gain = value.value<Lzk::CusConGainValue>();
        return QStringLiteral("%1 dB%2").arg(gain.gain).arg(gain.isMute ? " muted" : "");
    }
    return value.toString();
}

void orChild(Lzk::TreeItem *item, QStringView tag, bool on)
{
    if (Lzk::TreeItem *child = item->childOrNull(tag, 0))
        child->setData(child->value().toBool() || on);
}

void addToChild(Lzk::TreeItem *item, QStringView tag, int delta)
{
    if (Lzk::TreeItem *child = item->childOrNull(tag, 0))
        child->setData(child->value().toInt() + delta);
}

} // namespace ZprMockCusCon

using namespace ZprMockCusCon;

QByteArray ZprMockDevice::responseCusConList() const
{
    QByteArray reply(4, '\0');
    reply[0] = 2;
    for (const auto &[name, entry] : m_cusCons) {
        reply += Lzk::recordBytes(entry.first.infoStruct());
        reply += entry.first.displayName().toLatin1().left(32).leftJustified(32, '\0');
    }
    return reply;
}

void ZprMockDevice::processControllerDefinition(const QByteArray &record, const QByteArray &data)
{
    if (record.size() < definitionRecordSize) {
        qCWarning(lcZprMock) << "Received illegal cuscon definition";
        throw MockDeviceError(DeviceError::ErrCode::BAD_REQUEST);
    }
    const QByteArray name
        = Lzk::nameFromFixedBuffer(record.constData() + 9, int(Lzk::tCusConInfo::idSize), true);
    qCDebug(lcZprMock) << technicalName() << "got controller" << name;
    if (m_cusCons.count(name)) {
        qCWarning(lcZprMock) << "Unrecognised attempt to overwrite CusCon" << name;
        throw MockDeviceError(DeviceError::ErrCode::UNKNOWN_RESOURCE);
    }
    const int pos = qFromLittleEndian<quint16>(record.constData() + 32);
    if (pos < 32 || pos > data.size()) {
        qCWarning(lcZprMock) << "Display name of cuscon" << name << "outside the data:" << pos;
        throw MockDeviceError(DeviceError::ErrCode::BAD_REQUEST);
    }
    try {
        Lzk::tCusConInfoWithName info;
        info.info = Lzk::loadRecord<Lzk::tCusConInfo>(record.constData() + 2);
        const QByteArray displayName
            = Lzk::nameFromFixedBuffer(data.constData() + data.size() - pos, 32, false);
        std::copy(displayName.begin(), displayName.end(), info.name.begin());
        Lzk::CusConDefinition definition(info);
        definition.readBackFromDevice(m_uniqueId, data, *binaryConverter());
        const Lzk::CusConValues values = definition.buildZeroValues();
        m_cusCons.emplace(name, CusConEntry{definition, values});
    } catch (const Lzk::Exception &e) {
        qCDebug(lcZprMock) << "Error in processing cuscon:" << e.message();
        throw MockDeviceError(DeviceError::ErrCode::BAD_REQUEST);
    }
}

QByteArray ZprMockDevice::readCusConDefinition(const QByteArray &name,
                                               Lzk::BasicHeader &reply) const
{
    const auto it = m_cusCons.find(name);
    if (name.isEmpty() || it == m_cusCons.end())
        throw MockDeviceError(DeviceError::ErrCode::UNKNOWN_RESOURCE);
    const QByteArray data = it->second.first.dataForDevice(m_uniqueId, *binaryConverter());
    QByteArray record(2, '\0');
    record += Lzk::recordBytes(it->second.first.infoStruct());
    reply.addData(record.constData(), record.size());
    return data;
}

QByteArray ZprMockDevice::responseCusConValues(const QByteArray &name) const
{
    const auto it = m_cusCons.find(name);
    if (name.isEmpty() || it == m_cusCons.end())
        throw MockDeviceError(DeviceError::ErrCode::UNKNOWN_RESOURCE);
    return binaryConverter()->convertCusConValuesToBinaryPlusHeader(it->second.second);
}

void ZprMockDevice::processCusConCmd(const QByteArray &payload)
{
    if (payload.size() < commandRecordSize) {
        qCWarning(lcZprMock) << "Received illegal cuscon cmd:" << payload.toHex();
        throw MockDeviceError(DeviceError::ErrCode::BAD_REQUEST);
    }
    const QByteArray name
        = Lzk::nameFromFixedBuffer(payload.constData() + 2, int(Lzk::tCusConInfo::idSize), true);
    const int position = quint8(payload.at(25));
    const auto type = Lzk::CusConCtlType(quint8(payload.at(26)));
    const auto it = m_cusCons.find(name);
    if (it == m_cusCons.end()) {
        qCWarning(lcZprMock) << "Received cuscon cmd reffering to non-existing cusCon:" << name;
        throw MockDeviceError(DeviceError::ErrCode::UNKNOWN_RESOURCE);
    }
    const auto &controls = it->second.first.controls();
    if (position >= int(controls.size()) || position >= it->second.second.ctlValues.size()) {
        qCWarning(lcZprMock) << "ctlPosition" << position << "not existant in cusCon" << name;
        throw MockDeviceError(DeviceError::ErrCode::UNKNOWN_RESOURCE);
    }
    const Lzk::CusConCtlType defined = controls.at(size_t(position)).type;
    if (type != defined) {
        qCWarning(lcZprMock) << "ctlType mismatch in cusCon" << name << ": got" << int(type)
                             << "expected" << int(defined);
        throw MockDeviceError(DeviceError::ErrCode::UNKNOWN_RESOURCE);
    }
    QByteArray rest = payload.mid(commandRecordSize);
    const std::optional<QVariant> value
        = binaryConverter()->trySplitOffSingleCusConValue(rest, type, Lzk::PresetTypes::ZprUser);
    if (!value) {
        qCWarning(lcZprMock) << "FAIL: unknown ctlType";
        throw MockDeviceError(DeviceError::ErrCode::UNKNOWN_RESOURCE);
    }
    Lzk::CusConValue &slot = it->second.second.ctlValues[position];
    qCDebug(lcZprMock) << "Setting ctl-type" << int(type) << "on" << name << "@" << position
                       << "from value" << valueText(slot.value) << "to" << valueText(*value);
    slot.value = *value;
    updateResourceState();
}

void ZprMockDevice::deleteCusCon(const Lzk::tCusConInfo &info)
{
    const QByteArray name = Lzk::nameFromFixedBuffer(info.id.data(), int(info.id.size()), true);
    const auto it = m_cusCons.find(name);
    if (name.isEmpty() || it == m_cusCons.end())
        throw MockDeviceError(DeviceError::ErrCode::UNKNOWN_RESOURCE);
    const CusConEntry entry = it->second;
    m_cusCons.erase(it);
    if (m_livePreset) {
        // What the controller did stays in effect after it is gone.
        applyCusConToPreset(entry.first, entry.second, m_livePreset.get());
        Lzk::repairRangeViolations(m_livePreset->deviceItem());
        storeLiveImage();
    }
    updateResourceState();
}

void ZprMockDevice::applyCusConToPreset(const Lzk::CusConDefinition &definition,
                                        const Lzk::CusConValues &values,
                                        Lzk::DPreset *target) const
{
    if (values.isBypass || values.ctlValues.isEmpty())
        return;
    const auto &controls = definition.controls();
    for (qsizetype i = 0; i < values.ctlValues.size() && i < qsizetype(controls.size()); ++i) {
        const Lzk::CusConCtlDefinition &control = controls.at(size_t(i));
        const QVariant &value = values.ctlValues.at(i).value;
        for (const Lzk::CusConConnection &connection : control.connections) {
            Lzk::TreeItem *item = target->itemForAddressOrNull(connection.address);
            if (!item)
                continue;
            switch (control.type) {
            case Lzk::CusConCtlType::Mute:
                orChild(item, u"mute", muteOf(value));
                break;
            case Lzk::CusConCtlType::Delay: {
                const int steps = value.toInt() / 4;
                addToChild(item, u"delay", steps);
                if (connection.address.lastTag() == u"output")
                    addToChild(item, u"post-fir-delay", steps);
                break;
            }
            case Lzk::CusConCtlType::Gain: {
                const auto gain = value.value<Lzk::CusConGainValue>();
                if (Lzk::TreeItem *child = item->childOrNull(u"gain", 0))
                    child->setData(child->value().toDouble() + gain.gain);
                orChild(item, u"mute", gain.isMute);
                break;
            }
            default:
                break;
            }
        }
    }
}

std::unique_ptr<Lzk::DPreset> ZprMockDevice::buildCusConPatchedPreset() const
{
    std::unique_ptr<Lzk::DPreset> patched = m_livePreset->clone();
    for (const auto &[name, entry] : m_cusCons)
        applyCusConToPreset(entry.first, entry.second, patched.get());
    return patched;
}

void ZprMockDevice::updateResourceState()
{
    if (!m_livePreset)
        return;
    const std::unique_ptr<Lzk::DPreset> patched = buildCusConPatchedPreset();
    std::array<quint64, 8> masks{};
    const auto legal = [](const Lzk::TreeItem *channel, QStringView tag) {
        const Lzk::TreeItem *child = channel->childOrNull(tag, 0);
        return !child || child->hasLegalValue();
    };
    const Lzk::TreeItem *device = patched->deviceItem();
    const QList<Lzk::TreeItem *> inputs = device->childrenByXmlTag(u"input");
    for (qsizetype i = 0; i < inputs.size(); ++i) {
        const quint64 bit = quint64(1) << (i % maxChannelBits);
        masks[0] |= bit;
        if (!legal(inputs.at(i), u"gain"))
            masks[1] |= bit;
        if (!legal(inputs.at(i), u"delay"))
            masks[2] |= bit;
    }
    const QList<Lzk::TreeItem *> outputs = device->childrenByXmlTag(u"output");
    for (qsizetype i = 0; i < outputs.size(); ++i) {
        const quint64 bit = quint64(1) << (i % maxChannelBits);
        const Lzk::TreeItem *special = outputs.at(i)->childOrNull(u"is-special", 0);
        if (special && special->value().toBool())
            masks[4] |= bit;
        if (!legal(outputs.at(i), u"gain"))
            masks[5] |= bit;
        if (!legal(outputs.at(i), u"delay"))
            masks[6] |= bit;
    }
    QByteArray record(66, '\0');
    record[0] = 5;
    record[1] = 66;
    for (int k = 0; k < 8; ++k)
        qToLittleEndian<quint64>(masks[size_t(k)], record.data() + 2 + 8 * k);
    Lzk::DeviceDataExtension::replaceResourceState(m_extension, record, 0);
    emit deviceDataChanged(this);
}

} // namespace Lzl
