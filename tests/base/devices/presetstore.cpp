#include "presetstore.h"

#include "testdevices.h"

#include <base/core/littleendian.h>
#include <base/protocol/basicheader.h>
#include <base/protocol/commands/commandflags.h>

namespace ZkTest {

using namespace Lzk;

namespace {

constexpr quint8 allComponents = 255;
constexpr quint8 deviceComponent = 254;
constexpr int presetInfo2Size = 32;
constexpr int nameSize = 23;
// Head flag of a preset list reply: entries in the 32-byte form.
constexpr quint8 longEntries = 0x10;

PresetStore::Answer deviceError(DeviceError::ErrCode code)
{
    PresetStore::Answer answer;
    answer.error = DeviceError(code);
    return answer;
}

QByteArray presetInfo2(const PresetStore::Slot &slot)
{
    QByteArray record(presetInfo2Size, '\0');
    record[0] = char(slot.idx.up ? 1 : 0);
    record[1] = char(slot.idx.bank);
    record[2] = char(slot.idx.idx);
    record[3] = char(slot.base.bank);
    record[4] = char(slot.base.idx);
    storeLe<quint32>(record.data() + 5, quint32(slot.image.size()));
    const QByteArray name = slot.name.toLatin1().left(nameSize);
    std::copy(name.cbegin(), name.cend(), record.begin() + 9);
    return record;
}

} // namespace

PresetStore::PresetStore(int nComponents)
    : m_slots(nComponents)
    , m_live(nComponents)
{}

int PresetStore::nCommands() const
{
    int n = 0;
    for (const int c : m_counts)
        n += c;
    return n;
}

void PresetStore::seed(const Index &idx, const QString &name, const QByteArray &image)
{
    for (QList<Slot> &list : m_slots)
        list.append({idx, idx, name, image});
}

void PresetStore::setActive(const Index &idx, const Index &base, bool dirty)
{
    m_active = idx;
    m_base = base;
    m_dirty = dirty;
}

QList<int> PresetStore::targets(quint8 component) const
{
    QList<int> out;
    if (component == allComponents || component == deviceComponent) {
        for (int c = 0; c < m_slots.size(); ++c)
            out.append(c);
    } else if (component < m_slots.size()) {
        out.append(component);
    }
    return out;
}

int PresetStore::find(int component, const Index &idx) const
{
    const QList<Slot> &list = m_slots.at(component);
    for (int row = 0; row < list.size(); ++row) {
        if (list.at(row).idx == idx)
            return row;
    }
    return -1;
}

PresetStore::Answer PresetStore::answer(int msgType,
                                        bool isRequest,
                                        quint8 component,
                                        const QByteArray &payload,
                                        const QByteArray &blockData)
{
    ++m_counts[msgType];
    const auto byte
        = [&payload](int i) -> quint8 { return i < payload.size() ? quint8(payload.at(i)) : 0; };
    switch (V2MsgType(msgType)) {
    case V2MsgType::PresetList:
        if (isRequest)
            return presetList(component, byte(0));
        if (byte(0) & 0x01)
            return reorder(payload.mid(4));
        return deviceError(DeviceError::ErrCode::BAD_REQUEST);
    case V2MsgType::ActivePreset:
        if (isRequest)
            return activePreset();
        return recall(payload);
    case V2MsgType::ErasePreset:
        return erase(component, {byte(2), byte(0) != 0, byte(3)});
    case V2MsgType::Preset:
        if (isRequest)
            return retrieve(component, byte(2), byte(0) != 0);
        return submit(component, {byte(2), byte(0) != 0, byte(3)}, blockData);
    case V2MsgType::EraseFlash:
        return eraseFlash(quint8(byte(0) | (byte(1) << 3)));
    default:
        return deviceError(DeviceError::ErrCode::BAD_REQUEST);
    }
}

PresetStore::Answer PresetStore::presetList(quint8 component, quint8 selector) const
{
    // Selectors of the factory's list requests: 0 preset list, 0x20 crossover, 0x40 power amp.
    Answer answer;
    if (selector == 0x20 || selector == 0x40) {
        const QByteArray &canned = selector == 0x20 ? m_xoverReply : m_powerAmpReply;
        if (canned.isNull())
            return deviceError(DeviceError::ErrCode::UNKNOWN_RESOURCE);
        answer.blockData = canned;
        return answer;
    }
    if (selector != 0 || component >= m_slots.size())
        return deviceError(DeviceError::ErrCode::BAD_REQUEST);
    answer.blockData = QByteArray::fromHex("10000000");
    answer.blockData[0] = char(longEntries);
    answer.blockData[2] = char(component);
    for (const Slot &slot : m_slots.at(component))
        answer.blockData += presetInfo2(slot);
    return answer;
}

PresetStore::Answer PresetStore::activePreset() const
{
    quint8 flags = 0x08; // bank bytes follow
    if (m_dirty)
        flags |= 0x01;
    if (m_active.up)
        flags |= 0x02;
    if (!(m_base == m_active))
        flags |= 0x04;
    Answer answer;
    answer.payload = QByteArray(6, '\0');
    answer.payload[1] = char(flags);
    answer.payload[2] = char(m_active.idx);
    answer.payload[3] = char(m_base.idx);
    answer.payload[4] = char(m_active.bank);
    answer.payload[5] = char(m_base.bank);
    return answer;
}

PresetStore::Answer PresetStore::recall(const QByteArray &payload)
{
    if (payload.size() == 4 && quint8(payload.at(0)) == 4) { // back to the encoder's choice
        m_active = m_base = m_encoderIdx;
        m_dirty = false;
        return {};
    }
    if (payload.size() < 6)
        return deviceError(DeviceError::ErrCode::BAD_REQUEST);
    const quint16 word = loadLe<quint16>(payload.constData());
    const Index idx{quint8(payload.at(2)), bool(word & 0x200), quint8(payload.at(4))};
    if (idx == PresetInfoList::ActiveIndex)
        return {};
    const int row = find(0, idx);
    if (row < 0)
        return deviceError(DeviceError::ErrCode::UNKNOWN_RESOURCE);
    for (int c = 0; c < m_slots.size(); ++c) {
        const int r = find(c, idx);
        m_live[c] = r < 0 ? QByteArray() : m_slots.at(c).at(r).image;
    }
    m_active = idx;
    m_base = m_slots.at(0).at(row).base;
    m_dirty = word & quint16(PresetRecallFlag::Dirty);
    return {};
}

PresetStore::Answer PresetStore::reorder(const QByteArray &order)
{
    for (QList<Slot> &list : m_slots) {
        QList<Slot> rest = list;
        QList<Slot> sorted;
        for (const char b : order) {
            for (int i = 0; i < rest.size(); ++i) {
                if (rest.at(i).idx.idx == quint8(b)) {
                    sorted.append(rest.takeAt(i));
                    break;
                }
            }
        }
        list = sorted + rest;
    }
    return {};
}

PresetStore::Answer PresetStore::erase(quint8 component, const Index &idx)
{
    bool found = false;
    for (const int c : targets(component)) {
        const int row = find(c, idx);
        if (row >= 0) {
            m_slots[c].removeAt(row);
            found = true;
        }
    }
    return found ? Answer{} : deviceError(DeviceError::ErrCode::UNKNOWN_RESOURCE);
}

PresetStore::Answer PresetStore::retrieve(quint8 component, quint8 idxByte, bool up) const
{
    if (component == deviceComponent)
        component = 0;
    if (component >= m_slots.size())
        return deviceError(DeviceError::ErrCode::BAD_REQUEST);
    Answer answer;
    if (idxByte == PresetInfoList::ActiveIndex.idx) {
        answer.blockData = m_live.at(component);
        return answer;
    }
    // A read names no bank: the first slot with that index byte and flag answers.
    for (const Slot &slot : m_slots.at(component)) {
        if (slot.idx.idx == idxByte && slot.idx.up == up) {
            answer.blockData = slot.image;
            return answer;
        }
    }
    return deviceError(DeviceError::ErrCode::UNKNOWN_RESOURCE);
}

PresetStore::Answer PresetStore::submit(quint8 component, const Index &idx, const QByteArray &image)
{
    if (component >= m_slots.size())
        return deviceError(DeviceError::ErrCode::BAD_REQUEST);
    m_written.append(component);
    if (idx.idx == PresetInfoList::ActiveIndex.idx) {
        m_live[component] = image;
        return {};
    }
    const QString name = m_namer ? m_namer(image) : QStringLiteral("Preset %1").arg(idx.idx);
    const int row = find(component, idx);
    if (row >= 0) {
        Slot &slot = m_slots[component][row];
        slot.image = image;
        slot.name = name;
    } else {
        m_slots[component].append({idx, idx, name, image});
    }
    return {};
}

PresetStore::Answer PresetStore::eraseFlash(quint8 flags)
{
    const auto all = EraseFlashFlags::fromInt(flags);
    if (all.testFlag(EraseFlashFlag::LivePreset)) {
        for (QByteArray &live : m_live)
            live.clear();
        m_active = m_base = PresetInfoList::ActiveIndex;
        m_dirty = false;
    }
    if (flags == 0 || all.testFlag(EraseFlashFlag::FactoryPresetLibraries)) {
        for (QList<Slot> &list : m_slots)
            list.removeIf([flags](const Slot &s) { return flags == 0 || !s.idx.up; });
    }
    return {};
}

PresetStoreMockDevice::PresetStoreMockDevice(const DeviceConfigRepo *repo,
                                             const DeviceData &data,
                                             QObject *parent)
    : MockDevice(repo, data, parent)
    , m_data(data.isValid() ? data : DeviceData(makeRecord(QStringLiteral("Presets"))))
{}

std::pair<AbstractHeaderPtr, QByteArray> PresetStoreMockDevice::executeCmd(const DeviceCommand &cmd)
{
    const auto *command = dynamic_cast<const BasicHeader *>(cmd.header.get());
    if (!command)
        throw MockDeviceError(DeviceError(DeviceError::ErrCode::BAD_REQUEST));
    QByteArray payload = command->msgData();
    if (command->isFlagSet(BasicHeader::StatusBit::BLS))
        payload.remove(0, 4); // the block size
    const PresetStore::Answer answer = m_store.answer(
        command->msgType(), command->isRequest(), command->componentId(), payload, cmd.blockData);
    if (answer.error)
        throw MockDeviceError(*answer.error);
    auto header = std::make_shared<BasicHeader>();
    header->setMsgType(command->msgTypeEnum());
    header->setSeqNo(command->seqNo());
    header->setComponentId(command->componentId());
    header->setUniqueId(uniqueId());
    header->setFlag(BasicHeader::StatusBit::RES, true);
    header->addByteArray(answer.payload);
    return {header, answer.blockData};
}

PresetStoreResponder::PresetStoreResponder(int nComponents)
    : m_store(nComponents)
{}

FakeDevice::Reply PresetStoreResponder::reply(const FakeDevice::ReceivedCommand &command)
{
    const PresetStore::Answer answer = m_store.answer(command.msgType,
                                                      command.isRequest,
                                                      command.componentId,
                                                      command.payload,
                                                      command.receivedData);
    FakeDevice::Reply reply;
    reply.payload = answer.payload;
    reply.error = answer.error;
    if (command.isRequest
        && (!answer.blockData.isEmpty() || command.msgType == int(V2MsgType::Preset)
            || command.msgType == int(V2MsgType::PresetList)))
        reply.blockData = answer.blockData;
    return reply;
}

} // namespace ZkTest
