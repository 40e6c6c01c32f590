#include "zprmockdevice.h"

#include "modelinfoextension.h"
#include "zprmocklog.h"

#include <base/binary/binaryconverter.h>
#include <base/config/deviceconfigrepo.h>
#include <base/core/exception.h>
#include <base/device/tdevicedata.h>
#include <base/devices/presetlistsynceruserbase.h>
#include <base/presettree/dpreset.h>
#include <base/presettree/treeitem.h>
#include <base/presettree/treeitemaddresshelper.h>
#include <domain/notifications/extensionreplacers.h>
#include <domain/userpresets/pup.h>

#include <QTimer>
#include <QtEndian>

Q_LOGGING_CATEGORY(lcZprMock, "zk.domain.simulated.zpr")

namespace Lzl {

namespace ZprMockState {

using Lzk::PresetInfoList;

constexpr int deviceDataReplySize = 2 + int(Lzk::tDeviceData::byteSize);
constexpr int maxPresetNumbers = 256;

QByteArray resourceStateRecord(quint64 inputsControllable, quint64 outputsControllable)
{
    QByteArray record(66, '\0');
    record[0] = 5;
    record[1] = 66;
    qToLittleEndian<quint64>(inputsControllable, record.data() + 2);
    qToLittleEndian<quint64>(outputsControllable, record.data() + 34);
    return record;
}

QByteArray initialExtensionBlock()
{
    QByteArray block;
    block += QByteArray::fromRawData("\x01\x04\x00\x00", 4);
    QByteArray gain(6, '\0');
    gain[0] = 3;
    gain[1] = 6;
    qToLittleEndian<quint16>(800, gain.data() + 2);
    block += gain;
    block += buildModelInfoExtension(QStringLiteral("Virtual Device"), 0xFFFF, quint16(42), {});
    block += resourceStateRecord(0x0F, 0x0F);
    return block;
}

PresetInfoList listOf(const QList<PresetInfoList::UniversalPresetInfo> &entries)
{
    PresetInfoList list;
    list.addComponentInternal(entries, -1);
    return list;
}

// The record of one type in a written extension block; nothing when the walk does not reach
// a complete one.
std::optional<QByteArray> writtenRecord(const QByteArray &block, quint8 type)
{
    const std::optional<qsizetype> offset = Lzk::DeviceDataExtension::findRecord(block, type);
    if (!offset)
        return std::nullopt;
    return block.mid(*offset, quint8(block.at(*offset + 1)));
}

} // namespace ZprMockState

using namespace ZprMockState;

ZprMockDevice::ZprMockDevice(const Lzk::DeviceData &data,
                             const Lzk::DeviceConfigRepo *repo,
                             quint32 uniqueId,
                             QObject *parent)
    : Lzk::MockDevice(repo, data, parent)
    , m_configRepo(repo)
    , m_uniqueId(uniqueId)
    , m_deviceData(data)
    , m_extension(QList<QByteArray>{initialExtensionBlock()})
    , m_presetList(listOf({}))
    , m_connectionTimer(new QTimer(this))
    , m_monitoringTimer(new QTimer(this))
{
    m_baseIdx.bank = 0;
    m_connectionTimer->setSingleShot(true);
    connect(m_connectionTimer, &QTimer::timeout, this, &ZprMockDevice::onConnectionTimeout);
    connect(m_monitoringTimer, &QTimer::timeout, this, &ZprMockDevice::sendMonitoringPacket);
    setPresetListSyncer(new Lzk::PresetListSyncerUserBase(this));
}

ZprMockDevice::~ZprMockDevice() = default;

std::unique_ptr<Lzk::DPreset> ZprMockDevice::decode(const QByteArray &image) const
{
    if (!binaryConverter())
        throw Lzk::Exception(QStringLiteral("Simulated device has no preset converter"));
    return binaryConverter()->buildPresetFromBinary(image);
}

QByteArray ZprMockDevice::encode(const Lzk::DPreset &preset) const
{
    if (!binaryConverter())
        throw Lzk::Exception(QStringLiteral("Simulated device has no preset converter"));
    return binaryConverter()->convertPresetToBinary(preset);
}

void ZprMockDevice::setLivePreset(const Lzk::DPreset *preset)
{
    const QByteArray image = encode(*preset);
    std::unique_ptr<Lzk::DPreset> decoded = decode(image);
    m_storedPresets[PresetInfoList::ActiveIndex] = image;
    m_livePreset = std::move(decoded);
    updateResourceState();
}

void ZprMockDevice::updateLivePreset()
{
    m_livePreset = decode(responsePreset(PresetInfoList::ActiveIndex));
}

std::unique_ptr<Lzk::DPreset> ZprMockDevice::getLivePresetClone() const
{
    return m_livePreset ? m_livePreset->clone() : nullptr;
}

std::unique_ptr<Lzk::DPreset> ZprMockDevice::buildCurrentPreset() const
{
    return decode(responsePreset(m_activeIdx));
}

void ZprMockDevice::storeLiveImage()
{
    m_storedPresets[PresetInfoList::ActiveIndex] = encode(*m_livePreset);
}

ZprMockDevice::Index ZprMockDevice::addPreset(const Lzk::DPreset *preset, bool user)
{
    return addNumbered(encode(*preset), user);
}

ZprMockDevice::Index ZprMockDevice::addBinaryPreset(const QByteArray &image, bool user)
{
    return addNumbered(image, user);
}

ZprMockDevice::Index ZprMockDevice::addNumbered(const QByteArray &image, bool user)
{
    for (int n = 0; n < maxPresetNumbers; ++n) {
        const Index index{quint8(n), user, 0};
        if (m_storedPresets.count(index))
            continue;
        setPreset(index, image);
        return index;
    }
    qCWarning(lcZprMock) << "No free preset number, user:" << user;
    throw Lzk::MockDeviceError(Lzk::DeviceError::ErrCode::OUT_OF_RESOURCE);
}

void ZprMockDevice::setPreset(const Index &index, const QByteArray &image)
{
    if (index == PresetInfoList::ActiveIndex) {
        m_storedPresets[index] = image;
        return;
    }
    // Decoded before storing so that an image the encoder rejects changes nothing.
    const std::unique_ptr<Lzk::DPreset> preset = decode(image);
    m_storedPresets[index] = image;

    const Lzk::TIAddr baseAddr{"device", "base", "preset-idx"};
    Lzk::tPresetInfo record;
    record.idx = index.idx;
    record.flags = index.up ? 1 : 0;
    if (preset->hasAddress(baseAddr))
        record.baseIdx = quint8(preset->readValue(baseAddr).toInt() & 0xFF);
    const QByteArray name
        = Lzk::TreeItemAddressHelper::readPresetName(preset.get()).toLatin1().left(22);
    std::copy(name.begin(), name.end(), record.name.begin());
    PresetInfoList::UniversalPresetInfo entry
        = PresetInfoList::UniversalPresetInfo::fromTPresetInfo(record);
    entry.idx = index;

    QList<PresetInfoList::UniversalPresetInfo> entries = m_presetList.data();
    const int row = m_presetList.position(index);
    if (row >= 0)
        entries[row] = entry;
    else
        entries.append(entry);
    m_presetList = listOf(entries);
}

QByteArray ZprMockDevice::responsePreset(const Index &index) const
{
    const auto it = m_storedPresets.find(index);
    return it == m_storedPresets.end() ? QByteArray() : it->second;
}

void ZprMockDevice::deletePreset(const Index &index)
{
    if (index.up && index == m_activeIdx) {
        m_activeIdx = Pup::basePresetIndex(buildCurrentPreset().get());
        m_liveModified = true;
    }
    m_storedPresets.erase(index);
    QList<PresetInfoList::UniversalPresetInfo> entries = m_presetList.data();
    entries.removeIf([&index](const auto &entry) { return entry.idx == index; });
    m_presetList = listOf(entries);
    updateActivePresetIdx();
}

void ZprMockDevice::setPresetOrder(const QByteArray &order)
{
    const QList<PresetInfoList::UniversalPresetInfo> &current = m_presetList.data();
    QList<PresetInfoList::UniversalPresetInfo> entries;
    for (const auto &entry : current) {
        if (!entry.idx.up)
            entries.append(entry);
    }
    // Entries the order does not name drop out of the list.
    for (const char number : order) {
        const Index index{quint8(number), true, 0};
        const int row = m_presetList.position(index);
        if (row >= 0)
            entries.append(current.at(row));
    }
    m_presetList = listOf(entries);
}

void ZprMockDevice::resetDevice()
{
    m_storedPresets.clear();
    m_cusCons.clear();
    if (m_livePreset) {
        Lzk::DPreset empty(m_livePreset->presetDescription());
        empty.setPresetTypeId(m_livePreset->presetTypeId());
        setLivePreset(&empty);
    }
    m_presetList = listOf({});
}

void ZprMockDevice::recall(const Index &index)
{
    // Checked first: a slot without an image would leave an undecodable live slot.
    if (!m_storedPresets.count(index)) {
        qCWarning(lcZprMock) << "Recall of a preset that is not stored:" << index;
        throw Lzk::MockDeviceError(Lzk::DeviceError::ErrCode::UNKNOWN_RESOURCE);
    }
    const Index previous = m_activeIdx;
    m_activeIdx = index;
    try {
        updateActivePreset();
    } catch (...) {
        m_activeIdx = previous;
        throw;
    }
    m_liveModified = false;
    setActivePreset(m_activeIdx, m_baseIdx, false);
}

void ZprMockDevice::updateActivePreset()
{
    QByteArray liveImage;
    Index baseIdx = m_activeIdx;
    if (m_activeIdx.up) {
        const std::unique_ptr<Lzk::DPreset> current = buildCurrentPreset();
        baseIdx = Pup::basePresetIndex(current.get());
        const std::unique_ptr<Lzk::DPreset> base = decode(responsePreset(baseIdx));
        qCDebug(lcZprMock) << "Updating base preset"
                           << Lzk::TreeItemAddressHelper::readPresetName(base.get())
                           << "with user preset"
                           << Lzk::TreeItemAddressHelper::readPresetName(current.get());
        Pup::applyToBasePreset(current.get(), base.get());
        liveImage = encode(*base);
    } else {
        liveImage = responsePreset(m_activeIdx);
    }
    std::unique_ptr<Lzk::DPreset> live = decode(liveImage);
    // Nothing changes until every step above has succeeded.
    m_baseIdx = baseIdx;
    m_storedPresets[PresetInfoList::ActiveIndex] = liveImage;
    m_livePreset = std::move(live);
    updateResourceState();
}

void ZprMockDevice::updateActivePresetIdx()
{
    setActivePreset(m_activeIdx, m_baseIdx, m_liveModified);
}

QByteArray ZprMockDevice::responseDeviceData() const
{
    QByteArray reply(2, '\0');
    reply += m_deviceData.componentData(0).toBytes().left(Lzk::tDeviceData::byteSize);
    reply = reply.leftJustified(deviceDataReplySize, '\0');
    if (!m_extension.blocks().isEmpty())
        reply += m_extension.blocks().first();
    return reply;
}

void ZprMockDevice::setDeviceData(const QByteArray &payload)
{
    if (payload.isEmpty()) {
        qCWarning(lcZprMock) << "Device data write without payload";
        throw Lzk::MockDeviceError(Lzk::DeviceError::ErrCode::BAD_REQUEST);
    }
    if (!(quint8(payload.at(0)) & 0x01)) {
        const std::optional<Lzk::DeviceData> data
            = Lzk::DeviceData::fromBytes(payload.mid(2, Lzk::tDeviceData::byteSize));
        if (payload.size() < deviceDataReplySize || !data) {
            qCWarning(lcZprMock) << "Device data write too short:" << payload.size();
            throw Lzk::MockDeviceError(Lzk::DeviceError::ErrCode::BAD_REQUEST);
        }
        qCDebug(lcZprMock) << "Mock -> device data";
        m_deviceData = *data;
        emit deviceDataChanged(this);
        return;
    }

    const QByteArray block = payload.mid(2);
    const std::optional<QByteArray> input = writtenRecord(block, 1);
    const std::optional<QByteArray> gain = writtenRecord(block, 3);
    const std::optional<QByteArray> model = writtenRecord(block, 4);
    const std::optional<QByteArray> vendor = writtenRecord(block, 2);
    // Checked before anything changes, so a refused write leaves the device as it was.
    if (vendor && vendor->size() < 11) {
        qCWarning(lcZprMock) << "Vendor record too short:" << vendor->size();
        throw Lzk::MockDeviceError(Lzk::DeviceError::ErrCode::BAD_REQUEST);
    }

    Lzk::DeviceDataExtension extension = m_extension;
    Lzk::DeviceData deviceData = m_deviceData;
    if (input) {
        qCDebug(lcZprMock) << "Mock input ->" << (input->size() > 2 ? quint8(input->at(2)) : 0);
        replaceExtensionInputItem(extension, *input, 0);
    }
    if (gain) {
        const quint16 value
            = gain->size() >= 4 ? qFromLittleEndian<quint16>(gain->constData() + 2) : 0;
        const quint16 status
            = gain->size() >= 6 ? qFromLittleEndian<quint16>(gain->constData() + 4) : 0;
        qCDebug(lcZprMock).nospace()
            << "Mock master gain -> " << value << ", status: 0x" << Qt::hex << status;
        replaceExtensionMasterGainItem(extension, *gain, 0);
    }
    if (model) {
        QByteArray received = model->leftJustified(50, '\0').left(50);
        const std::optional<QByteArray> own
            = extension.readRecord(0, Lzk::ExtensionRecordType::ModelInfo);
        if (own) {
            const bool takeSecondId = quint8(received.at(28)) & 0x01;
            received[28] = own->at(28);
            received[29] = own->at(29);
            if (!takeSecondId) {
                received[30] = own->at(30);
                received[31] = own->at(31);
            }
        }
        const bool hasSecond = quint8(received.at(28)) & 0x01;
        qCDebug(lcZprMock) << "Mock -> modelName:"
                           << QString::fromLatin1(received.mid(2, 24).split('\0').first())
                           << "modelId:" << qFromLittleEndian<quint16>(received.constData() + 26)
                           << "vendorSerial:"
                           << (hasSecond ? QString::number(
                                   qFromLittleEndian<quint16>(received.constData() + 30))
                                         : QStringLiteral("None"));
        Lzk::DeviceDataExtension::replaceModelInfo(extension, received, 0);
    }
    if (vendor) {
        const char *v = vendor->constData();
        Lzk::tDeviceData &record = deviceData.data();
        record.hardwareFeatures = qFromLittleEndian<quint32>(v + 2);
        record.deviceTypeId = qFromLittleEndian<quint16>(v + 6);
        record.serial = qFromLittleEndian<quint16>(v + 8);
        record.vendorId = quint8(v[10]);
        qCDebug(lcZprMock) << "Mock -> vendorId:" << Qt::hex << record.vendorId
                           << "hwFeatures:" << Qt::bin << record.hardwareFeatures
                           << "deviceTypeId:" << Qt::hex << record.deviceTypeId
                           << "serial:" << Qt::dec << record.serial;
    }
    m_extension = extension;
    m_deviceData = deviceData;
    emit deviceDataChanged(this);
}

QByteArray ZprMockDevice::responsePresetList() const
{
    QByteArray reply(4, '\0');
    reply[2] = char(quint8(m_presetList.headerValue() & 0xFF));
    return reply + m_presetList.toBinary();
}

} // namespace Lzl
