#include "amp2mockdevice.h"

#include "amp2mocklogging.h"
#include "amp2presetscheme.h"
#include "modelinfoextension.h"

#include <base/binary/binaryconverter.h>
#include <base/config/deviceconfigrepo.h>
#include <base/core/littleendian.h>
#include <base/device/tdevicedata.h>
#include <base/devices/devicespecfunctions.h>
#include <base/devices/presetlistsynceramp2.h>
#include <base/presettree/dpreset.h>
#include <domain/capabilities/deviceconfighelper.h>
#include <domain/presetcontexts/globalpresetcontext.h>

#include <QTimer>

Q_LOGGING_CATEGORY(lcAmp2Mock, "zk.domain.simulated.amp2", QtWarningMsg)

namespace Lzl {

using Lzk::MockDeviceError;
using ErrCode = Lzk::DeviceError::ErrCode;

namespace {

constexpr Lzk::DeviceTypeId amp2ControllerType{177};
constexpr qsizetype amp2ResourceStateSize = 66;
constexpr qsizetype amp2UptimeSize = 10;
constexpr qsizetype amp2ModelInfoSize = 50;
constexpr qsizetype amp2PasswordSize = 14;
constexpr quint32 amp2InitialUptime = 152580;
constexpr Lzk::PresetInfoList::Index amp2BaseIndex{0, false, 0};

QByteArray amp2InitialExtension(quint16 modelId)
{
    QByteArray block = buildModelInfoExtension(QStringLiteral("Virtual Device"), modelId, {}, {});
    QByteArray resources(amp2ResourceStateSize, '\0');
    resources[0] = char(Lzk::ExtensionRecordType::ResourceState);
    resources[1] = char(amp2ResourceStateSize);
    Lzk::storeLe<quint64>(resources.data() + 2, 1); // input 0 controllable
    QByteArray uptime(amp2UptimeSize, '\0');
    uptime[0] = char(Lzk::ExtensionRecordType::Uptime);
    uptime[1] = char(amp2UptimeSize);
    Lzk::storeLe<quint32>(uptime.data() + 6, amp2InitialUptime);
    return block + resources + uptime;
}

// The record of `type` cut or zero-padded to `size`; nothing when absent.
std::optional<QByteArray> amp2Record(const QByteArray &block, quint8 type, qsizetype size)
{
    const std::optional<qsizetype> offset = Lzk::DeviceDataExtension::findRecord(block, type);
    if (!offset)
        return std::nullopt;
    const qsizetype length = quint8(block.at(*offset + 1));
    QByteArray record = block.mid(*offset, qMin(length, size));
    record.resize(size, '\0');
    return record;
}

} // namespace

bool Amp2MockDevice::IndexLess::operator()(const Index &a, const Index &b) const
{
    return std::tuple(a.up, a.bank, a.idx) < std::tuple(b.up, b.bank, b.idx);
}

Amp2MockDevice::Amp2MockDevice(const Lzk::DeviceData &deviceData,
                               const Lzk::DeviceConfigRepo *configRepo,
                               const Lzk::DeviceSpecMini &spec,
                               quint32 uniqueId,
                               bool useXoverFixture,
                               QObject *parent)
    : Lzk::MockDevice(configRepo, deviceData, parent)
    , m_configRepo(configRepo)
    , m_uniqueId(uniqueId)
    , m_useXoverFixture(useXoverFixture)
    , m_presetContext(std::make_shared<GlobalPresetContext>(
          configRepo ? configRepo->modelConfigRepo() : nullptr))
    , m_deviceData(deviceData)
    , m_dataExtension(QList<QByteArray>{amp2InitialExtension(spec.modelId())})
    , m_connectionTimer(new QTimer(this))
    , m_monitoringTimer(new QTimer(this))
{
    m_presetContext->setDeviceSpecMini(spec);
    setPresetListSyncer(new Lzk::PresetListSyncerAmp2(
        this, DeviceConfigHelper::hasDspAmpAmpPresets(m_deviceData.typeId())));
    updatePresetList();
    m_connectionTimer->setSingleShot(true);
    connect(m_connectionTimer, &QTimer::timeout, this, &Amp2MockDevice::onConnectionTimeout);
    connect(m_monitoringTimer, &QTimer::timeout, this, &Amp2MockDevice::sendMonitoringPacket);
}

Amp2MockDevice::~Amp2MockDevice() = default;

QByteArray Amp2MockDevice::responseDeviceData() const
{
    QByteArray reply(2, '\0');
    reply += m_deviceData.isValid() ? m_deviceData.data().first().toBytes()
                                    : Lzk::tDeviceData().toBytes();
    if (m_dataExtension.componentCount() > 0)
        reply += m_dataExtension.blocks().first();
    return reply;
}

void Amp2MockDevice::setDeviceData(const QByteArray &payload)
{
    constexpr qsizetype recordEnd = 2 + Lzk::tDeviceData::byteSize;
    const bool extensionOnly = !payload.isEmpty() && (quint8(payload.at(0)) & 0x01);
    if (extensionOnly) {
        setDeviceDataExtension(Lzk::DeviceDataExtension({payload.mid(2)}));
    } else {
        // A short record would leave the device data half written.
        if (payload.size() < recordEnd) {
            qCWarning(lcAmp2Mock) << "Device data write too short:" << payload.size() << "bytes";
            throw MockDeviceError(ErrCode::BAD_REQUEST);
        }
        qCDebug(lcAmp2Mock) << "Mock -> device data";
        const std::optional<Lzk::tDeviceData> record = Lzk::tDeviceData::fromBytes(
            QByteArrayView(payload).sliced(2, Lzk::tDeviceData::byteSize));
        if (!record)
            throw MockDeviceError(ErrCode::BAD_REQUEST);
        m_deviceData = Lzk::DeviceData(*record);
    }
    emit deviceDataChanged(this);
}

void Amp2MockDevice::setDeviceDataExtension(const Lzk::DeviceDataExtension &extension)
{
    if (extension.componentCount() == 0)
        return;
    const QByteArray &block = extension.blocks().first();
    const auto passwordType = quint8(Lzk::ExtensionRecordType::Locking);
    // Checked before anything is applied, so that a refused write changes nothing.
    if (const std::optional<qsizetype> at
        = Lzk::DeviceDataExtension::findRecord(block, passwordType);
        at && quint8(block.at(*at + 1)) < amp2PasswordSize) {
        qCWarning(lcAmp2Mock) << "Password record too short:" << quint8(block.at(*at + 1));
        throw MockDeviceError(ErrCode::BAD_REQUEST);
    }

    if (const auto info
        = amp2Record(block, quint8(Lzk::ExtensionRecordType::ModelInfo), amp2ModelInfoSize)) {
        const QByteArray name = info->mid(2, 24);
        qCDebug(lcAmp2Mock) << "Mock -> modelName:" << name.left(name.indexOf('\0'))
                            << "modelId:" << Lzk::loadLe<quint16>(info->constData() + 26);
        Lzk::DeviceDataExtension::replaceModelInfo(m_dataExtension, *info, 0);
    }
    if (const auto pw = amp2Record(block, passwordType, amp2PasswordSize)) {
        const auto flags = quint8(pw->at(2));
        if (flags & 0x01) {
            const bool set = flags & 0x04;
            m_pwHash = set ? pw->mid(6, 8) : QByteArray();
            m_deviceData.setGenericFlag(1, set);
        }
        if (flags & 0x02)
            m_deviceData.setGenericFlag(2, flags & 0x08);
        // The hash stays out of the log.
        qCDebug(lcAmp2Mock).noquote()
            << "Mock -> setPw. flags:" << QStringLiteral("0b%1").arg(flags, 0, 2)
            << (m_pwHash.isEmpty() ? "password cleared" : "password set");
    }
}

void Amp2MockDevice::updatePresetList()
{
    QList<Lzk::tPresetInfo2> entries;
    QHash<Index, std::pair<QByteArray, QByteArray>> listed;
    for (const auto &[index, image] : m_presets) {
        if (!index.up || index == Lzk::PresetInfoList::ActiveIndex)
            continue;
        QByteArray name;
        const auto known = m_listedNames.constFind(index);
        if (known != m_listedNames.cend() && known->first == image) {
            name = known->second;
        } else {
            const std::unique_ptr<Lzk::DPreset> preset
                = binaryConverter()->buildPresetFromBinary(image);
            name = preset->deviceItem()
                       ->childData(u"name", 0)
                       .toString()
                       .toLatin1()
                       .left(Lzk::tPresetInfo::nameSize);
        }
        listed.insert(index, {image, name});
        Lzk::tPresetInfo2 entry;
        entry.flags = 0x01;
        entry.bank = index.bank;
        entry.idx = index.idx;
        entry.dataSize = quint32(image.size());
        std::copy(name.cbegin(), name.cend(), entry.name.begin());
        entries.append(entry);
    }
    m_listedNames = listed;
    m_presetList = Lzk::PresetInfoList();
    m_presetList.addComponent2(entries.constData(), int(entries.size()), -1);
}

QByteArray Amp2MockDevice::responsePreset(const Index &index) const
{
    const auto it = m_presets.find(index);
    return it == m_presets.end() ? QByteArray() : it->second;
}

void Amp2MockDevice::setPreset(const Index &index, const QByteArray &image, bool activate)
{
    m_presets[index] = image;
    updatePresetList();
    if (index == Lzk::PresetInfoList::ActiveIndex) {
        updateLivePreset();
        if (activate)
            setActivePreset(Lzk::PresetInfoList::ActiveIndex, amp2BaseIndex, false);
    }
}

void Amp2MockDevice::deletePreset(const Index &index)
{
    m_presets.erase(index);
    updatePresetList();
}

void Amp2MockDevice::addPreset(const Lzk::DPreset &preset)
{
    Index key{0, false, 0};
    while (key.idx < 255 && m_presets.count(key))
        ++key.idx;
    m_presets[key] = binaryConverter()->convertPresetToBinary(preset);
    updatePresetList();
    if (key == Lzk::PresetInfoList::ActiveIndex)
        updateLivePreset();
}

void Amp2MockDevice::deleteFactoryPresets()
{
    std::erase_if(m_presets, [](const auto &entry) { return (entry.first.bank >> 4) == 1; });
    updatePresetList();
}

void Amp2MockDevice::storeLivePreset()
{
    m_presets[Lzk::PresetInfoList::ActiveIndex]
        = binaryConverter()->convertPresetToBinary(*m_livePreset);
}

void Amp2MockDevice::setLivePreset(const Lzk::DPreset &preset)
{
    m_presets[Lzk::PresetInfoList::ActiveIndex] = binaryConverter()->convertPresetToBinary(preset);
    updateLivePreset();
    updateResourceState();
}

void Amp2MockDevice::updateLivePreset()
{
    const QByteArray &image = m_presets[Lzk::PresetInfoList::ActiveIndex];
    std::unique_ptr<Lzk::DPreset> live = binaryConverter()->buildPresetFromBinary(image);
    live->setContext(m_presetContext);
    m_livePreset = std::move(live);
}

void Amp2MockDevice::updateActivePreset()
{
    m_presets[Lzk::PresetInfoList::ActiveIndex] = responsePreset(activePresetIdx_());
    updateLivePreset();
    updateResourceState();
}

void Amp2MockDevice::resetLivePreset()
{
    qCDebug(lcAmp2Mock) << "Resetting live preset...";
    const std::unique_ptr<Lzk::DPreset> empty
        = Amp2::buildEmptyPreset(m_configRepo, Lzk::deviceSpecMini(this));
    setLivePreset(*empty);
    setActivePreset(Lzk::PresetInfoList::ActiveIndex, amp2BaseIndex, false);
}

void Amp2MockDevice::resetDevice()
{
    m_presets.clear();
    m_cusCons.clear();
    resetLivePreset();
    updatePresetList();
}

Amp2MockDevice::Index Amp2MockDevice::activePresetIdx_() const
{
    if (const Lzk::PresetListSyncer *syncer = presetListSyncer())
        return syncer->activeIdx().value_or(Lzk::PresetInfoList::ActiveIndex);
    return Lzk::PresetInfoList::ActiveIndex;
}

void Amp2MockDevice::setActivePresetIdx_(const Index &index, bool keepModified)
{
    setActivePreset(index, amp2BaseIndex, keepModified && m_liveModified);
}

std::unique_ptr<Lzk::DPreset> Amp2MockDevice::getLivePresetClone() const
{
    return m_livePreset ? m_livePreset->clone() : nullptr;
}

std::unique_ptr<Lzk::DPreset> Amp2MockDevice::buildCurrentPreset() const
{
    return binaryConverter()->buildPresetFromBinary(responsePreset(activePresetIdx_()));
}

bool Amp2MockDevice::isStandaloneController() const
{
    return m_deviceData.isValid() && m_deviceData.typeId() == amp2ControllerType;
}

} // namespace Lzl
