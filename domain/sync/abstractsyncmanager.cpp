#include "abstractsyncmanager.h"

#include <base/devices/device.h>
#include <base/devices/devicerequest.h>
#include <base/devices/presetlistsyncer.h>
#include <base/devices/simplecommandrequest.h>
#include <base/protocol/commands/abstractdevicecommandfactory.h>
#include <domain/core/logging.h>

#include <limits>
#include <utility>

namespace Lzl {

namespace {

// Priority of the aggregation: OutOfSync over Syncing over Unreadable over InSync.
AbstractSyncManager::LinkState combine(AbstractSyncManager::LinkState acc,
                                       AbstractSyncManager::LinkState next)
{
    using S = AbstractSyncManager;
    if (acc == S::OutOfSync || next == S::OutOfSync)
        return S::OutOfSync;
    if (acc == S::Syncing || next == S::Syncing)
        return S::Syncing;
    if (acc == S::Unreadable || next == S::Unreadable)
        return S::Unreadable;
    return S::InSync;
}

} // namespace

AbstractSyncManager::ProgressRequest::ProgressRequest(Lzk::AbstractRequest *request, double weight)
    : m_request(request)
    , m_weight(weight)
{}

AbstractSyncManager::ProgressRequest::ProgressRequest(Token token, double weight)
    : m_token(token)
    , m_weight(weight)
    , m_isPlaceholder(true)
{}

double AbstractSyncManager::ProgressRequest::progress() const
{
    if (m_isPlaceholder)
        return 0.0;
    return m_request ? m_request->progress() : 1.0;
}

void AbstractSyncManager::ProgressRequest::fill(Lzk::AbstractRequest *request)
{
    m_request = request;
    m_isPlaceholder = false;
}

void AbstractSyncManager::ProgressRequest::cancel()
{
    m_request = nullptr;
    m_isPlaceholder = false;
}

AbstractSyncManager::AbstractSyncManager(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<Lzl::AbstractSyncManager::LinkCategory>();
}

AbstractSyncManager::~AbstractSyncManager() = default;

bool AbstractSyncManager::isComplexCategory(LinkCategory cat)
{
    return cat == CusConDefinitionLink || cat == CusConValuesLink;
}

AbstractSyncManager::LinkState
AbstractSyncManager::currentLinkStateForCategory(LinkCategory cat) const
{
    const auto inner = m_linkStates.constFind(cat);
    if (!isComplexCategory(cat)) {
        if (inner == m_linkStates.cend())
            return OutOfSync;
        return inner->value(QByteArray(), OutOfSync);
    }
    LinkState result = InSync;
    if (inner == m_linkStates.cend())
        return result;
    for (const LinkState state : *inner) {
        result = combine(result, state);
        if (result == OutOfSync)
            break;
    }
    return result;
}

AbstractSyncManager::LinkState AbstractSyncManager::currentLinkState() const
{
    LinkState result = InSync;
    for (const LinkCategory cat : managedCategories()) {
        result = combine(result, currentLinkStateForCategory(cat));
        if (result == OutOfSync)
            break;
    }
    return result;
}

QList<AbstractSyncManager::LinkCategory> AbstractSyncManager::managedCategories() const
{
    QList<LinkCategory> result;
    for (const LinkCategory cat : supportedCategories()) {
        if (m_interest.value(cat, 0) > 0)
            result.append(cat);
    }
    return result;
}

void AbstractSyncManager::setLinkState(LinkCategory cat, LinkState state, const QByteArray &objId)
{
    auto &inner = m_linkStates[cat];
    auto entry = inner.find(objId);
    if (entry == inner.end())
        entry = inner.insert(objId, InSync);
    if (*entry == state)
        return;
    const auto conditions = m_conditions.find(cat);
    if (conditions != m_conditions.end())
        conditions->remove(objId);
    *entry = state;
    if (!m_interestUpdate)
        emit linkStateChanged();
}

void AbstractSyncManager::resetAllLinkStates()
{
    m_linkStates.clear();
    emit linkStateChanged();
}

void AbstractSyncManager::registerInterest(const QSet<LinkCategory> &cats)
{
    m_interestUpdate = true;
    for (const LinkCategory cat : cats)
        ++m_interest[cat];
    updateSyncLevel();
    resyncAll(false);
    emit linkStateChanged();
    m_interestUpdate = false;
}

void AbstractSyncManager::unregisterInterest(const QSet<LinkCategory> &cats)
{
    m_interestUpdate = true;
    for (const LinkCategory cat : cats)
        --m_interest[cat];
    updateSyncLevel();
    emit linkStateChanged();
    m_interestUpdate = false;
}

void AbstractSyncManager::resyncAll(bool force)
{
    for (const LinkCategory cat : managedCategories()) {
        const LinkState state = currentLinkStateForCategory(cat);
        if (!force && state != OutOfSync && state != Unreadable)
            continue;
        const Lzk::Device *dev = device();
        qCDebug(lcDomainSync) << "resyncCat" << int(cat) << "on"
                              << (dev ? dev->technicalName() : QString());
        resyncCategory(cat);
    }
}

void AbstractSyncManager::takeOverAndResync()
{
    Lzk::AbstractRequest *request = takeOver();
    if (!request)
        return;
    connect(request, &Lzk::AbstractRequest::finished, this, [this] { resyncAll(true); });
}

void AbstractSyncManager::announceSyncRequest(LinkCategory cat,
                                              const QByteArray &objId,
                                              const Condition &condition)
{
    if (!isOnline())
        return;
    setLinkState(cat, Syncing, objId);
    m_conditions[cat].insert(objId, condition);
}

void AbstractSyncManager::registerSyncRequest(Lzk::AbstractRequest *request,
                                              double weight,
                                              LinkCategory cat,
                                              const QByteArray &objId)
{
    setLinkState(cat, Syncing, objId);
    prRegisterRequest(request, weight);
    connect(request, &Lzk::AbstractRequest::finished, this, [this, cat, objId] {
        const auto conditions = m_conditions.constFind(cat);
        if (conditions != m_conditions.cend()) {
            const auto found = conditions->constFind(objId);
            if (found != conditions->cend()) {
                // A copy: the condition may change the tables while it runs.
                const Condition condition = *found;
                if (condition && !condition())
                    return;
            }
        }
        setLinkState(cat, InSync, objId);
    });
    connect(request, &Lzk::AbstractRequest::failed, this, [this, cat, objId] {
        setLinkState(cat, OutOfSync, objId);
    });
}

void AbstractSyncManager::insertObjDependency(LinkCategory cat, const QByteArray &objId)
{
    m_linkStates[cat].insert(objId, OutOfSync);
}

void AbstractSyncManager::removeObjDependency(LinkCategory cat, const QByteArray &objId)
{
    const auto inner = m_linkStates.find(cat);
    if (inner != m_linkStates.end())
        inner->remove(objId);
}

void AbstractSyncManager::connectProgress(Lzk::AbstractRequest *request)
{
    connect(request, &Lzk::AbstractRequest::progressed, this, &AbstractSyncManager::emitProgress);
    connect(
        request, &Lzk::AbstractRequest::finished, this, &AbstractSyncManager::perhapsCleanProgReqs);
    connect(
        request, &Lzk::AbstractRequest::failed, this, &AbstractSyncManager::perhapsCleanProgReqs);
}

void AbstractSyncManager::prRegisterRequest(Lzk::AbstractRequest *request, double weight)
{
    m_progressRequests.append(ProgressRequest(request, weight));
    connectProgress(request);
    emit syncProgressed(computeProgress());
}

AbstractSyncManager::Token AbstractSyncManager::prRegisterPlaceholder(double weight)
{
    const Token token = m_progressRequests.size();
    m_progressRequests.append(ProgressRequest(token, weight));
    emit syncProgressed(computeProgress());
    return token;
}

void AbstractSyncManager::prFillPlaceholder(Token token, Lzk::AbstractRequest *request)
{
    for (ProgressRequest &entry : m_progressRequests) {
        if (entry.holdsToken(token)) {
            entry.fill(request);
            emit syncProgressed(computeProgress());
            connectProgress(request);
            return;
        }
    }
    // A token nobody holds: keep the request out of the progress rather than guess a share.
    qCWarning(lcDomainSync) << "No progress placeholder holds token" << token;
}

bool AbstractSyncManager::prCancelPlaceholder(Token token)
{
    for (ProgressRequest &entry : m_progressRequests) {
        if (entry.holdsToken(token)) {
            entry.cancel();
            emit syncProgressed(computeProgress());
            perhapsCleanProgReqs();
            return true;
        }
    }
    return false;
}

double AbstractSyncManager::computeProgress() const
{
    double weighted = 0.0;
    double weights = 0.0;
    for (const ProgressRequest &entry : m_progressRequests) {
        weighted += entry.weight() * entry.progress();
        weights += entry.weight();
    }
    if (m_progressRequests.isEmpty())
        return std::numeric_limits<double>::quiet_NaN();
    return weighted / weights;
}

double AbstractSyncManager::currentProgress() const
{
    return computeProgress();
}

void AbstractSyncManager::emitProgress()
{
    if (!m_progressRequests.isEmpty())
        emit syncProgressed(computeProgress());
}

void AbstractSyncManager::perhapsCleanProgReqs()
{
    for (const ProgressRequest &entry : std::as_const(m_progressRequests)) {
        if (entry.isPlaceholder())
            return;
        const Lzk::AbstractRequest *request = entry.request();
        if (request && !request->isFinished())
            return;
    }
    m_progressRequests.clear();
}

Lzk::DeviceRequest *AbstractSyncManager::selectPresetByPos(int pos)
{
    qCDebug(lcDomainSync) << "Recalling preset by pos" << pos << "...";
    const Lzk::PresetListSyncer *syncer = presetListSyncer();
    if (!syncer || pos < 0 || pos >= syncer->presetInfoList().data().size()) {
        qCWarning(lcDomainSync) << "No preset at position" << pos << "of"
                                << (device() ? device()->technicalName() : QString());
        return nullptr;
    }
    return selectPresetInternal(syncer->presetInfoList().presetIdx(pos));
}

Lzk::PresetListSyncer *AbstractSyncManager::presetListSyncer() const
{
    const Lzk::Device *dev = device();
    return dev ? dev->presetListSyncer() : nullptr;
}

Lzk::DeviceRequest *AbstractSyncManager::selectPresetByIdx(const Lzk::PresetInfoList::Index &idx)
{
    qCDebug(lcDomainSync) << "Recalling preset by idx" << idx << "...";
    return selectPresetInternal(idx);
}

bool AbstractSyncManager::matchesUnderlyingDevice() const
{
    const Lzk::Device *dev = device();
    return dev && matchesDti(dev->typeId());
}

QVariantMap AbstractSyncManager::deviceSpecMiniQML() const
{
    return deviceSpecMini().toVariantMap();
}

uint32_t AbstractSyncManager::uniqueId() const
{
    const Lzk::Device *dev = device();
    return dev ? dev->uniqueId() : 0;
}

bool AbstractSyncManager::isOnline() const
{
    const Lzk::Device *dev = device();
    return dev && dev->isOnline();
}

Lzk::BasicRequest *AbstractSyncManager::sendIdentifyCmd()
{
    Lzk::Device *dev = device();
    if (!dev)
        return nullptr;
    auto *request
        = new Lzk::SimpleCommandRequest(dev, [](const Lzk::AbstractDeviceCommandFactory *f) {
              return QList<Lzk::DeviceCommand>{f->identifyCmd(Lzk::Device::allComponents)};
          });
    request->send();
    return request;
}

LinkInterest::LinkInterest(QSet<AbstractSyncManager::LinkCategory> cats,
                           AbstractSyncManager *manager)
    : m_manager(manager)
    , m_cats(std::move(cats))
{
    if (m_manager)
        m_manager->registerInterest(m_cats);
}

LinkInterest::~LinkInterest()
{
    release();
}

LinkInterest::LinkInterest(LinkInterest &&other) noexcept
    : m_manager(std::exchange(other.m_manager, nullptr))
    , m_cats(std::exchange(other.m_cats, {}))
{}

LinkInterest &LinkInterest::operator=(LinkInterest &&other) noexcept
{
    if (this != &other) {
        release();
        m_manager = std::exchange(other.m_manager, nullptr);
        m_cats = std::exchange(other.m_cats, {});
    }
    return *this;
}

void LinkInterest::release()
{
    if (m_manager)
        m_manager->unregisterInterest(m_cats);
    m_manager = nullptr;
    m_cats.clear();
}

} // namespace Lzl
