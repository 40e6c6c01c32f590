#pragma once

#include <base/binary/devext/inputselectplus.h>
#include <base/binary/devext/pilottone.h>
#include <base/device/devicedata.h>
#include <base/device/deviceids.h>
#include <base/device/devicespecmini.h>
#include <base/presetlists/presetinfolist.h>
#include <base/requests/basicrequest.h>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <qqmlintegration.h>

#include <functional>
#include <memory>
#include <variant>

namespace Lzk {
class Device;
class DeviceRequest;
class DPreset;
class PresetDescription;
class PresetListSyncer;
class SubmitDeviceDataRequest;
enum class UserInputType : quint8;
} // namespace Lzk

namespace Lzl {

Q_NAMESPACE

// What a concrete sync manager reports with its syncFailed signal.
enum class SyncFail {
    UserInputFailed = 0,
    NameFailed = 1,
    MasterGainFailed = 2,
    UploadUserPresetFailed = 3, // handled by receivers; no sync manager reports it
    UploadImportedPresetFailed = 4,
    ObtainBasePresetFailed = 5,
    RecallPresetFailed = 6,
    RecallNewPresetFailed = 7,
};
Q_ENUM_NS(SyncFail)

// The program's one point of contact with a device for everything it mirrors from it: one link
// state per category (and per object for the custom-controller categories), interest counting,
// resynchronisation of what is out of step, and the progress of the requests it runs.
class AbstractSyncManager : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Type is created when device found online, not on demand!")
    Q_PROPERTY(Lzk::DeviceData deviceData READ deviceData NOTIFY deviceDataChanged)
    Q_PROPERTY(QVariantMap deviceSpecMini READ deviceSpecMiniQML NOTIFY deviceSpecMiniChanged)
    Q_PROPERTY(QString connectionInfo READ connectionInfo NOTIFY connectionInfoChanged)
    Q_PROPERTY(uint32_t uniqueId READ uniqueId CONSTANT)
    Q_PROPERTY(bool isOnline READ isOnline NOTIFY isOnlineChanged)
public:
    // Plain enum: travels in signals, but carries no names in the meta-object.
    enum LinkCategory {
        PulserLink = 0,
        PresetListLink = 1,
        DeviceDataLink = 2,
        XoverPresetInfoLink = 3,
        PresetLink = 4,
        CusConListLink = 5,
        CusConDefinitionLink = 6,
        CusConValuesLink = 7,
        MonitoringLink = 8,
        PowerAmpPresetInfoLink = 9,
    };
    enum LinkState { InSync = 0, Syncing = 1, OutOfSync = 2, Unreadable = 3 };
    Q_ENUM(LinkState)

    using Token = qint64;

    // One share of the sync progress: a request, or a placeholder for one not made yet.
    class ProgressRequest
    {
    public:
        ProgressRequest(Lzk::AbstractRequest *request, double weight);
        ProgressRequest(Token token, double weight);

        bool holdsToken(Token token) const { return m_isPlaceholder && m_token == token; }
        bool isPlaceholder() const { return m_isPlaceholder; }
        // 0 for a placeholder, 1 once the request object is gone.
        double progress() const;
        double weight() const { return m_weight; }
        Lzk::AbstractRequest *request() const { return m_request.data(); }
        void fill(Lzk::AbstractRequest *request);
        void cancel();

    private:
        QPointer<Lzk::AbstractRequest> m_request;
        Token m_token = -1;
        double m_weight = 0.0;
        bool m_isPlaceholder = false;
    };

    // An input selection with priority levels and a pilot tone setting; only the speaker
    // manager reads it.
    struct InputSelectPlusPT
    {
        Lzk::InputSelectPlus inputSelect;
        Lzk::PilotTone pilotTone;
        bool sendPilotTone = false;
    };
    using UserInputChoice = std::variant<Lzk::UserInputType, InputSelectPlusPT>;
    using Callback = std::function<void()>;
    using Condition = std::function<bool()>;

    explicit AbstractSyncManager(QObject *parent = nullptr);
    ~AbstractSyncManager() override;

    LinkState currentLinkStateForCategory(LinkCategory cat) const;
    LinkState currentLinkState() const;
    QList<LinkCategory> managedCategories() const;
    static bool isComplexCategory(LinkCategory cat);
    int interestCount(LinkCategory cat) const { return m_interest.value(cat, 0); }

    void setLinkState(LinkCategory cat, LinkState state, const QByteArray &objId = {});
    void resetAllLinkStates();

    void registerInterest(const QSet<LinkCategory> &cats);
    void unregisterInterest(const QSet<LinkCategory> &cats);
    void resyncAll(bool force);
    void takeOverAndResync();

    void announceSyncRequest(LinkCategory cat, const QByteArray &objId, const Condition &condition);
    void registerSyncRequest(Lzk::AbstractRequest *request,
                             double weight,
                             LinkCategory cat,
                             const QByteArray &objId = {});
    void insertObjDependency(LinkCategory cat, const QByteArray &objId);
    void removeObjDependency(LinkCategory cat, const QByteArray &objId);

    void prRegisterRequest(Lzk::AbstractRequest *request, double weight);
    Token prRegisterPlaceholder(double weight);
    void prFillPlaceholder(Token token, Lzk::AbstractRequest *request);
    bool prCancelPlaceholder(Token token);
    // NaN while nothing is registered.
    double currentProgress() const;
    void emitProgress();
    void perhapsCleanProgReqs();

    // Null, with a warning, for a position outside the device's preset list.
    Lzk::DeviceRequest *selectPresetByPos(int pos);
    Lzk::DeviceRequest *selectPresetByIdx(const Lzk::PresetInfoList::Index &idx);
    Lzk::PresetListSyncer *presetListSyncer() const;

    bool matchesUnderlyingDevice() const;
    QVariantMap deviceSpecMiniQML() const;
    uint32_t uniqueId() const;
    bool isOnline() const;

    Q_INVOKABLE Lzk::BasicRequest *sendIdentifyCmd();

    virtual void resyncPreset(Callback onDone, Callback onFail, bool force) = 0;
    virtual const Lzk::PresetDescription *userPresetDescription() const = 0;
    // In a fixed order, which managedCategories keeps.
    virtual QList<LinkCategory> supportedCategories() const = 0;
    virtual Lzk::Device *device() const = 0;
    virtual QString presetNamingSuggestion() const = 0;
    virtual bool mayTakeOver() const = 0;
    virtual void stopConnection() = 0;
    virtual Lzk::AbstractRequest *submitCurrentAsNewPreset(const QString &name) = 0;
    virtual Lzk::AbstractRequest *submitNewPreset(std::unique_ptr<Lzk::DPreset> preset) = 0;
    virtual Lzk::AbstractRequest *submitNewRawPreset(const QList<QByteArray> &parts, bool flag) = 0;
    virtual Lzk::AbstractRequest *submitUserInput(const UserInputChoice &input) = 0;
    virtual bool matchesDti(Lzk::DeviceTypeId dti) const = 0;
    virtual Lzk::DeviceSpecMini deviceSpecMini() const = 0;
    virtual Lzk::DeviceData deviceData() const = 0;
    virtual QString connectionInfo() const = 0;
    virtual void updateSyncLevel() = 0;
    virtual Lzk::DeviceRequest *selectPresetInternal(const Lzk::PresetInfoList::Index &idx) = 0;
    // The request whose end marks the take-over, or null.
    virtual Lzk::AbstractRequest *takeOver() = 0;
    virtual void resyncCategory(LinkCategory cat) = 0;

signals:
    void linkStateChanged();
    void syncProgressed(double progress);
    void presetSyncStarted();
    void externalResyncRequested(Lzl::AbstractSyncManager::LinkCategory cat);
    void deviceDataChanged();
    void connectionInfoChanged();
    void deviceSpecMiniChanged();
    void isOnlineChanged();

private:
    double computeProgress() const;
    void connectProgress(Lzk::AbstractRequest *request);

    QHash<LinkCategory, int> m_interest;
    QHash<LinkCategory, QHash<QByteArray, LinkState>> m_linkStates;
    QHash<LinkCategory, QHash<QByteArray, Condition>> m_conditions;
    QList<ProgressRequest> m_progressRequests;
    bool m_interestUpdate = false;
};

// One holder's interest in some categories of a sync manager, for as long as it lives.
class LinkInterest
{
public:
    LinkInterest() = default;
    LinkInterest(QSet<AbstractSyncManager::LinkCategory> cats, AbstractSyncManager *manager);
    ~LinkInterest();
    LinkInterest(LinkInterest &&other) noexcept;
    LinkInterest &operator=(LinkInterest &&other) noexcept;
    LinkInterest(const LinkInterest &) = delete;
    LinkInterest &operator=(const LinkInterest &) = delete;

    const QSet<AbstractSyncManager::LinkCategory> &categories() const { return m_cats; }
    AbstractSyncManager *manager() const { return m_manager.data(); }

private:
    void release();

    QPointer<AbstractSyncManager> m_manager;
    QSet<AbstractSyncManager::LinkCategory> m_cats;
};

} // namespace Lzl

Q_DECLARE_METATYPE(Lzl::AbstractSyncManager::LinkCategory)
