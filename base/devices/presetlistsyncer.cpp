#include "presetlistsyncer.h"

#include "activepresetidrequest.h"
#include "device.h"
#include "presetlistrequest.h"
#include "retrievepresetrequest.h"
#include "simplecommandrequest.h"
#include "submitpresetrequest.h"

#include <base/binary/binaryconverter.h>
#include <base/binary/binaryerrors.h>
#include <base/core/logging.h>
#include <base/presetlists/presetmaprecords.h>
#include <base/presettree/dpreset.h>
#include <base/protocol/commands/abstractdevicecommandfactory.h>

namespace Lzk {

namespace {

// An image too short for a header has no type; its submission fails anyway.
PresetTypeId typeIdOf(const QList<QByteArray> &binaries)
{
    if (binaries.isEmpty())
        return PresetTypeId{0};
    try {
        return BinaryConverter::extractPresetTypeId(binaries.first());
    } catch (const TreeImportFailure &) {
        return PresetTypeId{0};
    }
}

} // namespace

PresetListSyncer::PresetListSyncer(Device *device)
    : QObject(device)
    , m_device(device)
{
    connect(device,
            &Device::recallNotificationReceived,
            this,
            [this](const Index &index, const Index &baseIndex, bool dirty) {
                setActivePreset(index, baseIndex, dirty);
                emit activePresetChanged();
            });
    connect(device, &Device::onlineStateChanged, this, &PresetListSyncer::onOnlineStateChanged);
}

PresetListSyncer::~PresetListSyncer() = default;

AbstractRequest *PresetListSyncer::resyncAllPresetLists()
{
    return resyncPresetList();
}

void PresetListSyncer::notifyActivePresetReset()
{
    resyncActivePresetState();
    emit activePresetChanged();
}

std::optional<PresetListSyncer::Index> PresetListSyncer::idxAtPos(int position) const
{
    if (position < 0 || position >= m_presetInfoList.data().size())
        return std::nullopt;
    return m_presetInfoList.presetIdx(position);
}

SubmitPresetRequest *PresetListSyncer::submitPresetByPos(int position, const DPreset &preset)
{
    const std::optional<Index> index = idxAtPos(position);
    if (!index) {
        qCWarning(lcDevice).noquote()
            << technicalName() << "cannot submit to position" << position << "outside the list";
        // Without images the request fails on the next pass and sends nothing.
        auto *request = new SubmitPresetRequest(m_device, {}, PresetInfoList::ActiveIndex);
        request->send();
        return request;
    }
    SubmitPresetRequest *request = m_device->submitPresetToPresetIdx(preset, *index, false);
    registerSubmitReq(request, preset.presetTypeId(), false);
    return request;
}

SubmitPresetRequest *
PresetListSyncer::submitPresetToIdx(const DPreset &preset, const Index &index, bool defer)
{
    SubmitPresetRequest *request = m_device->submitPresetToPresetIdx(preset, index, false);
    registerSubmitReq(request, preset.presetTypeId(), defer);
    return request;
}

SubmitPresetRequest *
PresetListSyncer::submitNewPreset(const DPreset &preset, bool userPreset, bool defer)
{
    return submitPresetToIdx(preset, scheduleNewIdx(userPreset), defer);
}

SubmitPresetRequest *PresetListSyncer::submitNewRawPreset(const QList<QByteArray> &binaries,
                                                          bool userPreset)
{
    return submitRawPresetToIdx(binaries, scheduleNewIdx(userPreset), false);
}

SubmitPresetRequest *PresetListSyncer::submitRawPresetToIdx(const QList<QByteArray> &binaries,
                                                            const Index &index,
                                                            bool defer)
{
    SubmitPresetRequest *request = m_device->submitRawPresetToPresetIdx(binaries, index, false);
    registerSubmitReq(request, typeIdOf(binaries), defer);
    return request;
}

SubmitPresetRequest *
PresetListSyncer::submitActivePreset(const DPreset &preset, bool userPreset, bool external)
{
    const Index live{PresetInfoList::ActiveIndex.idx, userPreset, 0};
    SubmitPresetRequest *request = m_device->submitPresetToPresetIdx(preset, live, external);
    connect(request, &AbstractRequest::finished, this, [this, external] {
        if (external)
            notifyActivePresetSmudged();
        else
            notifyActivePresetReset();
    });
    return request;
}

RetrievePresetRequest *PresetListSyncer::failedRetrieve(int position,
                                                        std::optional<quint8> component)
{
    qCWarning(lcDevice).noquote() << technicalName() << "cannot read position" << position
                                  << "outside the list";
    auto *request
        = new RetrievePresetRequest(m_device, PresetInfoList::ActiveIndex, component, false);
    request->failUnsent(AbstractRequest::ErrorProcessing);
    return request;
}

RetrievePresetRequest *PresetListSyncer::retrieveActivePreset(quint8 component)
{
    return m_device->sendRetrievePresetRequest(PresetInfoList::ActiveIndex, component);
}

RetrievePresetRequest *PresetListSyncer::retrievePresetByPos(int position, quint8 component)
{
    constexpr quint8 deviceComponent = 254;
    const int listComponent = component == deviceComponent ? 0 : component;
    if (position < 0 || listComponent >= m_presetInfoList.componentCount()
        || position >= m_presetInfoList.sizeOnComponent(listComponent)) {
        return failedRetrieve(position, component);
    }
    return m_device->sendRetrievePresetRequest(
        m_presetInfoList.presetIdxOnComponent(position, listComponent), component);
}

RetrievePresetRequest *PresetListSyncer::retrievePresetByIdx(const Index &index, quint8 component)
{
    return m_device->sendRetrievePresetRequest(index, component);
}

RetrievePresetRequest *PresetListSyncer::retrieveMultiPresetByPos(int position)
{
    const std::optional<Index> index = idxAtPos(position);
    if (!index)
        return failedRetrieve(position, std::nullopt);
    return m_device->sendRetrievePresetRequest(*index, std::nullopt);
}

RetrievePresetRequest *PresetListSyncer::retrieveActiveMultiPreset()
{
    return m_device->sendRetrievePresetRequest(PresetInfoList::ActiveIndex, std::nullopt);
}

RetrievePresetRequest *PresetListSyncer::retrieveMultiPresetByIdx(const Index &index)
{
    return m_device->sendRetrievePresetRequest(index, std::nullopt);
}

SimpleCommandRequest *PresetListSyncer::recallPresetByPos(int position, PresetRecallFlags flags)
{
    return recallPresetByIdx(idxAtPos(position).value_or(PresetInfoList::ActiveIndex), flags);
}

SimpleCommandRequest *PresetListSyncer::recallPresetByIdx(const Index &index,
                                                          PresetRecallFlags flags)
{
    SimpleCommandRequest *request = m_device->sendRecallRequest(index, flags);
    // Sent after the recall, so the device answers it with the recalled preset.
    request->followUpRequest = resyncActivePresetState();
    if (!flags.testFlag(PresetRecallFlag::Silent))
        emit activePresetChanged();
    return request;
}

SimpleCommandRequest *PresetListSyncer::reorderPresets(const QList<int> &order, bool flag)
{
    QByteArray bytes;
    bytes.reserve(order.size());
    for (const int value : order)
        bytes.append(char(value & 0xFF));
    auto *request
        = new SimpleCommandRequest(m_device, [bytes, flag](const AbstractDeviceCommandFactory *f) {
              return f->reorderPresetsCmd(bytes, flag);
          });
    request->send();
    registerReorderReq(request);
    return request;
}

SimpleCommandRequest *
PresetListSyncer::erasePresetByIdx(const Index &index, bool defer, quint8 component)
{
    auto *request = new SimpleCommandRequest(
        m_device, [index, component](const AbstractDeviceCommandFactory *f) {
            return QList<DeviceCommand>{f->erasePresetCmd(index, component)};
        });
    request->send();
    registerEraseReq(request, index, defer);
    return request;
}

RetrievePresetListRequest *PresetListSyncer::resyncPresetList()
{
    auto *request = new RetrievePresetListRequest(m_device);
    connect(request, &AbstractRequest::finished, this, [this, request] {
        onPresetListRequestFinished(request);
    });
    connect(request, &AbstractRequest::failed, this, &PresetListSyncer::presetListRetrievalFailed);
    request->send();
    return request;
}

ActivePresetIdRequest *PresetListSyncer::resyncActivePresetState()
{
    ActivePresetIdRequest *request = m_device->sendActivePresetIdRequest();
    connect(request, &AbstractRequest::finished, this, [this, request] {
        setActivePreset(request->idx(), request->baseIdx(), request->dirty());
    });
    m_ongoingActivePresetStateReq = request;
    return request;
}

void PresetListSyncer::setActivePreset(const Index &index, const Index &baseIndex, bool dirty)
{
    if (m_idx == index && m_baseIdx == baseIndex && m_dirty == dirty)
        return;
    m_idx = index;
    m_baseIdx = baseIndex;
    m_dirty = dirty;
    emit activePresetReferenceChanged(activePresetPosition(), m_dirty);
}

void PresetListSyncer::notifyActivePresetSmudged()
{
    if (m_dirty)
        return;
    m_dirty = true;
    emit activePresetReferenceChanged(activePresetPosition(), true);
}

void PresetListSyncer::onPresetListRequestFinished(RetrievePresetListRequest *request)
{
    m_presetInfoList = request->presetInfoList();
    m_presetLibVersion = request->presetLibVersion();
    m_presetFallbackMap = request->fallbackMap();
    emit retrievedPresetList(m_device);
    resyncActivePresetState();
}

void PresetListSyncer::readWhenOnline(int key, const std::function<AbstractRequest *()> &read)
{
    if (!isOnline()) {
        m_readsWhenOnline.insert(key, read);
        return;
    }
    AbstractRequest *request = read();
    if (!request)
        return;
    connect(request,
            &AbstractRequest::failed,
            this,
            [this, key, read](AbstractRequest::FailureReason reason) {
                if (reason == AbstractRequest::TimedOut)
                    m_readsWhenOnline.insert(key, read);
            });
}

void PresetListSyncer::onOnlineStateChanged()
{
    if (!isOnline() || m_readsWhenOnline.isEmpty())
        return;
    const QHash<int, std::function<AbstractRequest *()>> reads
        = std::exchange(m_readsWhenOnline, {});
    for (auto it = reads.cbegin(); it != reads.cend(); ++it)
        readWhenOnline(it.key(), it.value());
}

int PresetListSyncer::positionOf(const std::optional<Index> &index) const
{
    if (!index || m_presetInfoList.componentCount() == 0)
        return -1;
    return m_presetInfoList.position(*index);
}

int PresetListSyncer::activePresetPosition() const
{
    return positionOf(m_idx);
}

int PresetListSyncer::activeBasePresetPosition() const
{
    return positionOf(m_baseIdx);
}

int PresetListSyncer::startupPresetPosition() const
{
    if (m_presetInfoList.componentCount() == 0)
        return -1;
    return m_presetInfoList.position(startupIdx(deviceData()));
}

AbstractRequest *PresetListSyncer::ongoingActivePresetStateReq() const
{
    return m_ongoingActivePresetStateReq.data();
}

QString PresetListSyncer::technicalName() const
{
    return QStringLiteral("PLS::") + m_device->technicalName();
}

QString PresetListSyncer::deviceName() const
{
    return m_device->name();
}

DeviceData PresetListSyncer::deviceData() const
{
    return m_device->deviceData();
}

DeviceDataExtension PresetListSyncer::deviceDataExtension() const
{
    return m_device->deviceDataExtension();
}

bool PresetListSyncer::isOnline() const
{
    return m_device->isOnline();
}

} // namespace Lzk
