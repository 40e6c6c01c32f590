#include "bsamockdevice.h"

#include "bsamocklogging.h"
#include "modelinfoextension.h"

#include <base/binary/binaryconverter.h>
#include <base/binary/binaryerrors.h>
#include <base/binary/devext/inputselectplus.h>
#include <base/binary/devext/pilottone.h>
#include <base/config/deviceconfigrepo.h>
#include <base/core/exception.h>
#include <base/core/recordcodec.h>
#include <base/device/modelinfo.h>
#include <base/devices/devicespecfunctions.h>
#include <base/devices/presetlistsynceruserbase.h>
#include <base/presetlists/presetmaprecords.h>
#include <base/presettree/dpreset.h>
#include <base/presettree/treeitem.h>
#include <base/presettree/treeitemaddresshelper.h>
#include <domain/capabilities/deviceconfighelper.h>

#include <QTimer>

#include <algorithm>
#include <tuple>

namespace RdmxBin {

const QHash<Lzk::DeviceSpecMini, quint8> Vid1DEncoderSpecMap{
    {Lzk::DeviceSpecMini(Lzk::VendorId{0x1D}, Lzk::DeviceTypeId{273}, {1}), 1},
    {Lzk::DeviceSpecMini(Lzk::VendorId{0x1D}, Lzk::DeviceTypeId{273}, {2}), 2},
    {Lzk::DeviceSpecMini(Lzk::VendorId{0x1D}, Lzk::DeviceTypeId{273}, {3}), 3},
};

} // namespace RdmxBin

namespace Lzl {

namespace BsaState {

constexpr int deviceDataHeadSize = 2;
constexpr int presetNameSize = 23;
constexpr int genericWordSize = 4;
constexpr quint8 noMappingInfo = 0xFF;
constexpr int maxNewPresetNumbers = 255; // 255 is the live slot
constexpr double inputSelectGain = 0.0;
constexpr double inputSelectThreshold = 0.0;
constexpr double pilotToneFrequencyHz = 19000.0;
constexpr double pilotToneThresholdDbfs = -10.0;

// Preset-list write flags.
constexpr quint8 mappingFlag = 0x08;
constexpr quint8 fallbackFlag = 0x20;
constexpr quint8 versionFlag = 0x40;

const Lzk::TIAddr &componentSpecAddr()
{
    static const Lzk::TIAddr addr{"device", "component-spec-mini"};
    return addr;
}

// The host writes these records with exactly their known length; a shorter one is padded
// and its length byte corrected so the block stays walkable.
QByteArray fixedLengthRecord(QByteArrayView record, qsizetype length)
{
    QByteArray out(length, '\0');
    std::copy_n(record.begin(), std::min(record.size(), length), out.begin());
    out[1] = char(length);
    return out;
}

// Offset of the first record of the type that lies completely inside the block.
std::optional<qsizetype> firstCompleteRecord(QByteArrayView block, quint8 type)
{
    qsizetype pos = 0;
    while (block.size() - pos >= 3) {
        const auto recordType = quint8(block.at(pos));
        const auto length = quint8(block.at(pos + 1));
        if (length == 0)
            return std::nullopt;
        if (recordType == type)
            return pos + length <= block.size() ? std::optional<qsizetype>(pos) : std::nullopt;
        pos += length;
    }
    return std::nullopt;
}

QByteArray serializeMapEntry(const Lzk::DevicePresetMapEntry &entry)
{
    Lzk::tPresetMappingEncoderAssignment record;
    record.idx = entry.presetIdx.idx;
    record.bank = entry.presetIdx.bank;
    record.xmlChecksum = entry.xmlChecksum;
    return Lzk::recordBytes(record);
}

QByteArray serializeFallbackEntry(const Lzk::PresetFallbackMapEntry &entry)
{
    Lzk::tFallbackMappingAssignment record;
    record.idx = entry.presetIdx.idx;
    record.bank = entry.presetIdx.bank;
    for (int i = 0; i < entry.modelIds.size() && i < Lzk::tFallbackMappingAssignment::maxModelIds;
         ++i)
        record.modelIds[size_t(i)] = entry.modelIds.at(i);
    record.fallbackIdx = entry.fallbackIdx.idx;
    record.fallbackBank = entry.fallbackIdx.bank;
    record.xmlChecksum = entry.xmlChecksum;
    return Lzk::recordBytes(record);
}

QString indexText(const Lzk::PresetInfoList::Index &index)
{
    return QStringLiteral("{%1, %2, %3}").arg(index.idx).arg(int(index.up)).arg(index.bank);
}

} // namespace BsaState

bool BsaMockDevice::IndexLess::operator()(const Index &a, const Index &b) const
{
    return std::tuple(a.up, a.bank, a.idx) < std::tuple(b.up, b.bank, b.idx);
}

BsaMockDevice::BsaMockDevice(const Lzk::DeviceData &data,
                             const Lzk::DeviceConfigRepo *configRepo,
                             quint32 uniqueId,
                             QObject *parent)
    : MockDevice(configRepo, data, parent)
    , m_configRepo(configRepo)
    , m_uniqueId(uniqueId)
    , m_deviceData(data)
    , m_connectionTimer(new QTimer(this))
    , m_monitoringTimer(new QTimer(this))
{
    buildInitialExtension();
    updatePresetList();
    m_connectionTimer->setSingleShot(true);
    connect(m_connectionTimer, &QTimer::timeout, this, &BsaMockDevice::onConnectionTimeout);
    connect(m_monitoringTimer, &QTimer::timeout, this, &BsaMockDevice::sendMonitoringPacket);
    setPresetListSyncer(new Lzk::PresetListSyncerUserBase(this));
}

BsaMockDevice::~BsaMockDevice() = default;

void BsaMockDevice::buildInitialExtension()
{
    const Lzk::PresetDescription *desc
        = m_configRepo ? DeviceConfigHelper::developerDescriptionByDeviceId(*m_configRepo,
                                                                            m_deviceData.typeId())
                       : nullptr;
    if (!desc)
        throw Lzk::Exception(QStringLiteral("No preset description for simulated device type %1")
                                 .arg(Lzk::toInt(m_deviceData.typeId())));

    Lzk::InputSelectPlus inputSelect;
    inputSelect.addPrioLevel(Lzk::Inputtype::Analog1,
                             BsaState::inputSelectGain,
                             BsaState::inputSelectThreshold,
                             *desc,
                             Lzk::InputSelectPlus::AesSpdifSwitch::Aes);
    Lzk::PilotTone pilotTone;
    for (const auto input : {Lzk::PilotTone::Inputtype::Analog,
                             Lzk::PilotTone::Inputtype::Aes,
                             Lzk::PilotTone::Inputtype::Dante})
        pilotTone.set(
            *desc, input, false, BsaState::pilotToneFrequencyHz, BsaState::pilotToneThresholdDbfs);

    const QByteArray block
        = inputSelect.buildDeviceDataExt()
          + buildModelInfoExtension(
              QStringLiteral("Virtual Device"), Lzk::noModelId, std::nullopt, QString())
          + pilotTone.buildDeviceDataExt();
    m_extension = Lzk::DeviceDataExtension({block});
}

std::unique_ptr<Lzk::DPreset> BsaMockDevice::decode(const QByteArray &image) const
{
    const Lzk::BinaryConverter *converter = binaryConverter();
    if (!converter)
        throw Lzk::Exception(QStringLiteral("Simulated device has no preset converter"));
    return converter->buildPresetFromBinary(image);
}

QByteArray BsaMockDevice::encode(const Lzk::DPreset &preset) const
{
    const Lzk::BinaryConverter *converter = binaryConverter();
    if (!converter)
        throw Lzk::Exception(QStringLiteral("Simulated device has no preset converter"));
    return converter->convertPresetToBinary(preset);
}

void BsaMockDevice::setLivePreset(const Lzk::DPreset *preset)
{
    if (!preset)
        return;
    const QByteArray image = encode(*preset);
    std::unique_ptr<Lzk::DPreset> decoded = decode(image);
    m_presetImages[Lzk::PresetInfoList::ActiveIndex] = describeImage(image, *decoded);
    m_livePreset = std::move(decoded);
}

void BsaMockDevice::updateLivePreset()
{
    const auto it = m_presetImages.find(Lzk::PresetInfoList::ActiveIndex);
    if (it == m_presetImages.end())
        return;
    m_livePreset = decode(it->second.image);
}

Lzk::DeviceSpecMini BsaMockDevice::deviceSpecMini() const
{
    return Lzk::deviceSpecMini(m_deviceData, m_extension);
}

bool BsaMockDevice::usesEncoderIndexScheme() const
{
    return deviceSpecMini().vendorId == Lzk::VendorId{encoderVendorId};
}

BsaMockDevice::StoredImage BsaMockDevice::describeImage(const QByteArray &image,
                                                        const Lzk::DPreset &decoded)
{
    StoredImage stored;
    stored.image = image;
    stored.name = Lzk::TreeItemAddressHelper::readPresetName(&decoded);
    const Lzk::TreeItem *specItem = decoded.itemForAddressOrNull(BsaState::componentSpecAddr());
    stored.spec = Lzk::deviceSpecMiniFromItem(specItem);
    if (specItem)
        stored.componentIdx = specItem->childData(u"component-idx", 0).toInt();
    return stored;
}

void BsaMockDevice::updatePresetList()
{
    const Lzk::DeviceSpecMini ownSpec = deviceSpecMini();
    QList<Lzk::tPresetInfo2> records;
    for (const auto &[index, stored] : m_presetImages) {
        if (index == Lzk::PresetInfoList::ActiveIndex)
            continue;
        Lzk::tPresetInfo2 record;
        record.flags = index.up ? 1 : 0;
        record.bank = index.bank;
        record.idx = index.idx;
        record.dataSize = quint32(stored.image.size());
        const QByteArray name = stored.name.toLatin1().left(BsaState::presetNameSize);
        std::copy(name.cbegin(), name.cend(), record.name.begin());
        if (Lzk::toInt(stored.spec.deviceTypeId) != 0) {
            const bool matches = stored.spec == ownSpec && stored.componentIdx == 0;
            record.flags |= matches ? 0x02 : 0x04;
        }
        records.append(record);
    }
    m_presetList = Lzk::PresetInfoList();
    m_presetList.addComponent2(records.constData(), int(records.size()), -1);
}

BsaMockDevice::Index BsaMockDevice::encoderPresetIdx() const
{
    if (!usesEncoderIndexScheme())
        return Lzk::PresetInfoList::ActiveIndex;
    const quint8 value = RdmxBin::Vid1DEncoderSpecMap.value(deviceSpecMini(), 0xFF);
    for (const Lzk::DevicePresetMapEntry &entry : m_presetMapping) {
        if (entry.encoderIdx == m_encoderIdx && entry.deviceSpecId == value)
            return entry.presetIdx;
    }
    return Lzk::PresetInfoList::ActiveIndex;
}

BsaMockDevice::Index BsaMockDevice::activePresetIdx_() const
{
    if (const Lzk::PresetListSyncer *syncer = presetListSyncer())
        return syncer->activeIdx().value_or(Lzk::PresetInfoList::ActiveIndex);
    return Lzk::PresetInfoList::ActiveIndex;
}

void BsaMockDevice::setActivePresetIdx_(const Index &index)
{
    setActivePreset(index, Index{0, false, 0}, false);
}

void BsaMockDevice::selectPreset(const Index &index)
{
    const auto it = m_presetImages.find(index);
    if (it == m_presetImages.end()) {
        qCWarning(lcBsaMock) << "No preset stored under" << BsaState::indexText(index);
        throw Lzk::MockDeviceError(Lzk::DeviceError::ErrCode::UNKNOWN_RESOURCE);
    }
    // Decoded before anything changes, so a broken image leaves the device as it was.
    const StoredImage stored = it->second;
    std::unique_ptr<Lzk::DPreset> decoded = decode(stored.image);
    setActivePresetIdx_(index);
    m_presetImages[Lzk::PresetInfoList::ActiveIndex] = stored;
    m_livePreset = std::move(decoded);
}

void BsaMockDevice::updateActivePreset()
{
    selectPreset(activePresetIdx_());
}

void BsaMockDevice::followEncoder()
{
    if (activePresetIdx_().bank == 0)
        return;
    const Index selected = encoderPresetIdx();
    try {
        selectPreset(selected);
    } catch (const Lzk::MockDeviceError &) {
        qCWarning(lcBsaMock) << "Encoder position" << int(m_encoderIdx.first)
                             << int(m_encoderIdx.second) << "selects"
                             << BsaState::indexText(selected)
                             << "without a stored preset; the active preset stays";
    }
}

void BsaMockDevice::updateActivePresetIdx()
{
    followEncoder();
}

void BsaMockDevice::setEncoderIdx(const EncoderIdx &idx)
{
    constexpr quint8 last = nEncoderPositions - 1;
    m_encoderIdx = {std::min(idx.first, last), std::min(idx.second, last)};
    followEncoder();
}

void BsaMockDevice::resetDevice()
{
    const Lzk::PresetDescription *description
        = m_livePreset ? m_livePreset->presetDescription() : nullptr;
    const Lzk::PresetTypeId typeId
        = m_livePreset ? m_livePreset->presetTypeId() : Lzk::PresetTypeId{0};
    m_presetImages.clear();
    if (description) {
        Lzk::DPreset empty(description);
        empty.setPresetTypeId(typeId);
        setLivePreset(&empty);
    } else {
        m_livePreset.reset();
    }
    updatePresetList();
}

void BsaMockDevice::processEraseFlashCmd(quint8 flags)
{
    if (!(flags & 0x01))
        resetDevice();
}

QByteArray BsaMockDevice::responseDeviceData() const
{
    QByteArray out(BsaState::deviceDataHeadSize, '\0');
    const QList<Lzk::tDeviceData> &records = m_deviceData.data();
    out += records.isEmpty() ? QByteArray(Lzk::tDeviceData::byteSize, '\0')
                             : records.first().toBytes();
    if (m_extension.componentCount() > 0)
        out += m_extension.blocks().first();
    return out;
}

void BsaMockDevice::setDeviceData(const QByteArray &payload)
{
    if (payload.size() < BsaState::deviceDataHeadSize) {
        qCWarning(lcBsaMock) << "Device data write of" << payload.size() << "bytes";
        throw Lzk::MockDeviceError(Lzk::DeviceError::ErrCode::BAD_REQUEST);
    }
    if (quint8(payload.at(0)) & 0x01) {
        setDeviceDataExtension(
            Lzk::DeviceDataExtension({payload.sliced(BsaState::deviceDataHeadSize)}));
    } else {
        const std::optional<Lzk::tDeviceData> record = Lzk::tDeviceData::fromBytes(
            QByteArrayView(payload)
                .sliced(BsaState::deviceDataHeadSize)
                .first(std::min<qsizetype>(payload.size() - BsaState::deviceDataHeadSize,
                                           Lzk::tDeviceData::byteSize)));
        if (!record) {
            qCWarning(lcBsaMock) << "Device data write too short:" << payload.size() << "bytes";
            throw Lzk::MockDeviceError(Lzk::DeviceError::ErrCode::BAD_REQUEST);
        }
        qCDebug(lcBsaMock) << "Mock -> device data";
        m_deviceData = Lzk::DeviceData(*record);
    }
    updatePresetList();
    emit deviceDataChanged(this);
}

void BsaMockDevice::setDeviceDataExtension(const Lzk::DeviceDataExtension &extension)
{
    if (extension.componentCount() == 0)
        return;
    const QByteArrayView block = extension.blocks().first();
    // Applied to a copy: a record that cannot replace its counterpart changes nothing.
    Lzk::DeviceDataExtension updated = m_extension;
    const auto lengthOf
        = [](Lzk::ExtensionRecordType type) { return qsizetype(Lzk::extensionRecordLength(type)); };

    if (const auto pos
        = BsaState::firstCompleteRecord(block, quint8(Lzk::ExtensionRecordType::ModelInfo))) {
        const QByteArrayView raw = block.sliced(*pos, quint8(block.at(*pos + 1)));
        const QByteArray record
            = BsaState::fixedLengthRecord(raw, lengthOf(Lzk::ExtensionRecordType::ModelInfo));
        qCDebug(lcBsaMock) << "Mock -> modelName:" << Lzk::modelNameFromRecord(record)
                           << "modelId:" << Lzk::loadLe<quint16>(record.constData() + 26);
        Lzk::DeviceDataExtension::replaceModelInfo(updated, record, 0);
    }
    if (const auto pos
        = BsaState::firstCompleteRecord(block, quint8(Lzk::ExtensionRecordType::InputSelectPlus))) {
        const QByteArrayView raw = block.sliced(*pos, quint8(block.at(*pos + 1)));
        const QByteArray record
            = BsaState::fixedLengthRecord(raw, lengthOf(Lzk::ExtensionRecordType::InputSelectPlus));
        qCDebug(lcBsaMock) << "Mock input select prio 0 inputtype ->" << int(quint8(record.at(6)));
        Lzk::DeviceDataExtension::replaceInputSelectPlus(updated, record, 0);
    }
    if (const auto pos
        = BsaState::firstCompleteRecord(block, quint8(Lzk::ExtensionRecordType::PilotTone))) {
        const QByteArrayView raw = block.sliced(*pos, quint8(block.at(*pos + 1)));
        const QByteArray record
            = BsaState::fixedLengthRecord(raw, lengthOf(Lzk::ExtensionRecordType::PilotTone));
        qCDebug(lcBsaMock).nospace()
            << "Mock pilotone analog active -> " << ((record.at(5) & 1) ? "true" : "false")
            << ", AES active -> " << ((record.at(9) & 1) ? "true" : "false");
        Lzk::DeviceDataExtension::replacePilotTone(updated, record, 0);
    }
    m_extension = updated;
}

QByteArray
BsaMockDevice::responsePresetList(bool format2, bool withMapping, bool withFallback) const
{
    QByteArray out(BsaState::genericWordSize, '\0');
    quint8 flags = format2 ? 0x10 : 0;
    if (withMapping)
        flags += 0x40 + (withFallback ? 0x08 + 0x20 : 0);
    out[0] = char(flags);
    out[2] = char(quint8(m_presetList.headerValue()));
    if (withMapping) {
        out += char(4);
        out += char(m_mappingInfo);
        out += char(quint8(m_fallbackMap.size()));
        out += char(0);
        if (withFallback) {
            for (const Lzk::PresetFallbackMapEntry &entry : m_fallbackMap)
                out += BsaState::serializeFallbackEntry(entry);
        }
    }
    out += format2 ? m_presetList.toBinary2() : m_presetList.toBinary();
    return out;
}

QByteArray BsaMockDevice::responsePresetMapping() const
{
    QByteArray out(BsaState::genericWordSize, '\0');
    out[2] = char(quint8(m_presetList.headerValue()));
    for (const Lzk::DevicePresetMapEntry &entry : m_presetMapping)
        out += BsaState::serializeMapEntry(entry);
    return out;
}

void BsaMockDevice::processPresetReorderCmd(const QByteArray &genericWord, const QByteArray &data)
{
    const quint8 flags = genericWord.isEmpty() ? 0 : quint8(genericWord.at(0));
    if (!(flags & BsaState::mappingFlag)) {
        qCWarning(lcBsaMock) << "Preset reordering not implemented.";
        throw Lzk::MockDeviceError(Lzk::DeviceError::ErrCode::INTERNAL);
    }
    if (flags & BsaState::fallbackFlag)
        processFallbackMap(data, flags & BsaState::versionFlag);
    else
        processPresetMapping(data, flags & BsaState::versionFlag);
}

void BsaMockDevice::processFallbackMap(QByteArray data, bool withVersion)
{
    if (withVersion) {
        if (data.size() < BsaState::genericWordSize)
            throw Lzk::SplitOffParseFailed(BsaState::genericWordSize, int(data.size()));
        data.remove(0, BsaState::genericWordSize);
    }
    QList<Lzk::PresetFallbackMapEntry> entries;
    constexpr qsizetype recordSize = Lzk::tFallbackMappingAssignment::byteSize;
    for (qsizetype pos = 0; data.size() - pos >= recordSize; pos += recordSize)
        entries.append(Lzk::PresetFallbackMapEntry(
            *Lzk::readRecord<Lzk::tFallbackMappingAssignment>(data, pos)));
    m_fallbackMap = entries;

    qCDebug(lcBsaMock) << "Received fallback mapping with" << entries.size() << "entries:";
    for (const Lzk::PresetFallbackMapEntry &entry : std::as_const(m_fallbackMap))
        qCDebug(lcBsaMock).noquote() << "  Primary:" << BsaState::indexText(entry.presetIdx)
                                     << "DeviceSpec:" << entry.modelIds
                                     << "-> Fallback:" << BsaState::indexText(entry.fallbackIdx);
}

void BsaMockDevice::processPresetMapping(QByteArray data, bool withVersion)
{
    quint8 info = BsaState::noMappingInfo;
    if (withVersion) {
        if (data.size() < BsaState::genericWordSize)
            throw Lzk::SplitOffParseFailed(BsaState::genericWordSize, int(data.size()));
        info = quint8(data.at(1));
        data.remove(0, BsaState::genericWordSize);
    }
    QList<Lzk::tPresetMappingEncoderAssignment> records;
    constexpr qsizetype recordSize = Lzk::tPresetMappingEncoderAssignment::byteSize;
    for (qsizetype pos = 0; data.size() - pos >= recordSize; pos += recordSize)
        records.append(*Lzk::readRecord<Lzk::tPresetMappingEncoderAssignment>(data, pos));

    m_mappingInfo = info;
    if (usesEncoderIndexScheme()) {
        m_presetMapping = Lzk::DevicePresetMapEntry::fromAssignments(records);
    } else {
        // The encoder never selects from these.
        m_presetMapping = Lzk::DevicePresetMapEntry::fromPlainAssignments(records);
    }
    followEncoder();
}

QByteArray BsaMockDevice::responsePreset(const Index &index) const
{
    const auto it = m_presetImages.find(index);
    return it == m_presetImages.end() ? QByteArray() : it->second.image;
}

void BsaMockDevice::setPreset(const Index &index, const QByteArray &image)
{
    std::unique_ptr<Lzk::DPreset> decoded = decode(image);
    m_presetImages[index] = describeImage(image, *decoded);
    if (index == Lzk::PresetInfoList::ActiveIndex)
        m_livePreset = std::move(decoded);
    updatePresetList();
}

void BsaMockDevice::deletePreset(const Index &index)
{
    m_presetImages.erase(index);
    updatePresetList();
}

BsaMockDevice::Index BsaMockDevice::addPreset(const Lzk::DPreset &preset)
{
    for (int n = 0; n < BsaState::maxNewPresetNumbers; ++n) {
        const Index index{quint8(n), false, 0};
        if (m_presetImages.find(index) == m_presetImages.end()) {
            setPreset(index, encode(preset));
            return index;
        }
    }
    qCWarning(lcBsaMock) << "No free preset number left";
    throw Lzk::MockDeviceError(Lzk::DeviceError::ErrCode::OUT_OF_RESOURCE);
}

std::unique_ptr<Lzk::DPreset> BsaMockDevice::getLivePresetClone() const
{
    return m_livePreset ? m_livePreset->clone() : nullptr;
}

std::unique_ptr<Lzk::DPreset> BsaMockDevice::buildCurrentPreset() const
{
    const auto it = m_presetImages.find(activePresetIdx_());
    if (it == m_presetImages.end())
        return nullptr;
    return decode(it->second.image);
}

} // namespace Lzl
