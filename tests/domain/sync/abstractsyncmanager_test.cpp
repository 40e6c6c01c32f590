#include "fakerequest.h"
#include "nopresetops.h"

#include <base/devices/device.h>
#include <base/devices/devicespecfunctions.h>
#include <base/protocol/basicheader.h>
#include <base/protocol/commands/commandflags.h>
#include <base/requests/basicrequest.h>
#include <domain/sync/abstractsyncmanager.h>

#include <gtest/gtest.h>

#include <QMetaClassInfo>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <tests/base/devices/testdevices.h>
#include <tests/support/logcapture.h>

namespace {

using Lzl::AbstractSyncManager;
using Lzl::LinkInterest;
using ZkTest::FakeRequest;
using Cat = AbstractSyncManager::LinkCategory;
using State = AbstractSyncManager::LinkState;

// Answers the abstract operations with fixed values and records what the base asks of it.
class RecordingSyncManager final : public ZkTest::NoPresetOps<AbstractSyncManager>
{
public:
    explicit RecordingSyncManager(Lzk::Device *device = nullptr)
        : m_device(device)
    {}

    QList<LinkCategory> supportedCategories() const override { return supported; }
    Lzk::Device *device() const override { return m_device; }
    bool mayTakeOver() const override { return true; }
    void stopConnection() override {}
    bool matchesDti(Lzk::DeviceTypeId) const override { return true; }
    Lzk::DeviceSpecMini deviceSpecMini() const override { return {}; }
    Lzk::DeviceData deviceData() const override { return {}; }
    QString connectionInfo() const override { return {}; }
    void updateSyncLevel() override { ++syncLevelUpdates; }
    Lzk::AbstractRequest *takeOver() override { return takeOverRequest; }
    void resyncCategory(LinkCategory cat) override { resynced.append(cat); }

    QList<LinkCategory> supported{PulserLink,
                                  PresetListLink,
                                  DeviceDataLink,
                                  PresetLink,
                                  MonitoringLink,
                                  CusConDefinitionLink,
                                  CusConValuesLink};
    QList<LinkCategory> resynced;
    int syncLevelUpdates = 0;
    Lzk::AbstractRequest *takeOverRequest = nullptr;

private:
    Lzk::Device *m_device = nullptr;
};

const char *stateName(State s)
{
    static const char *names[] = {"InSync", "Syncing", "OutOfSync", "Unreadable"};
    return names[int(s)];
}

TEST(AbstractSyncManager, complexCategoryAggregatesItsObjects)
{
    struct Case
    {
        QList<State> objects;
        State expected;
    };
    const Case cases[] = {
        {{}, State::InSync},
        {{State::InSync, State::Unreadable, State::Syncing}, State::Syncing},
        {{State::Syncing, State::Unreadable, State::InSync}, State::Syncing},
        {{State::InSync, State::OutOfSync, State::Syncing}, State::OutOfSync},
        {{State::Unreadable, State::OutOfSync}, State::OutOfSync},
        {{State::InSync, State::Unreadable}, State::Unreadable},
        {{State::InSync, State::InSync}, State::InSync},
    };
    for (const Case &c : cases) {
        RecordingSyncManager manager;
        QString trace;
        for (int i = 0; i < c.objects.size(); ++i) {
            manager.setLinkState(Cat::CusConValuesLink, c.objects[i], QByteArray::number(i));
            trace += QString::fromLatin1(stateName(c.objects[i])) + u' ';
        }
        SCOPED_TRACE(trace.toStdString());
        EXPECT_EQ(manager.currentLinkStateForCategory(Cat::CusConValuesLink), c.expected);
    }
}

TEST(AbstractSyncManager, aggregateCoversOnlyManagedCategories)
{
    struct Case
    {
        State pulser;
        State deviceData;
        State expected;
    };
    const Case cases[] = {
        {State::InSync, State::Unreadable, State::Unreadable},
        {State::Syncing, State::OutOfSync, State::OutOfSync},
        {State::Unreadable, State::Syncing, State::Syncing},
        {State::InSync, State::InSync, State::InSync},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(stateName(c.pulser)) + " + " + stateName(c.deviceData));
        RecordingSyncManager manager;
        manager.setLinkState(Cat::PulserLink, c.pulser);
        manager.setLinkState(Cat::DeviceDataLink, c.deviceData);
        // Preset list is never recorded and so OutOfSync, but nobody is interested in it.
        LinkInterest interest({Cat::PulserLink, Cat::DeviceDataLink}, &manager);
        EXPECT_EQ(manager.currentLinkState(), c.expected);
    }
}

TEST(AbstractSyncManager, unrecordedStatesAndNoInterest)
{
    RecordingSyncManager manager;
    EXPECT_EQ(manager.currentLinkStateForCategory(Cat::PresetListLink), State::OutOfSync);
    EXPECT_EQ(manager.currentLinkStateForCategory(Cat::CusConDefinitionLink), State::InSync);
    EXPECT_TRUE(manager.managedCategories().isEmpty());
    EXPECT_EQ(manager.currentLinkState(), State::InSync);
    manager.resyncAll(true);
    EXPECT_TRUE(manager.resynced.isEmpty());

    // Interest in a category the manager does not support manages nothing.
    LinkInterest interest({Cat::XoverPresetInfoLink}, &manager);
    EXPECT_TRUE(manager.managedCategories().isEmpty());
    EXPECT_TRUE(manager.resynced.isEmpty());
}

TEST(AbstractSyncManager, registeringInterestResyncsWhatIsOutOfStepWithOneSignal)
{
    RecordingSyncManager manager;
    manager.setLinkState(Cat::PulserLink, State::InSync);
    manager.setLinkState(Cat::PresetLink, State::Syncing);
    manager.setLinkState(Cat::DeviceDataLink, State::Unreadable);
    QSignalSpy changed(&manager, &AbstractSyncManager::linkStateChanged);

    {
        LinkInterest interest(
            {Cat::PulserLink, Cat::PresetListLink, Cat::PresetLink, Cat::DeviceDataLink}, &manager);
        EXPECT_EQ(manager.resynced, (QList<Cat>{Cat::PresetListLink, Cat::DeviceDataLink}));
        EXPECT_EQ(changed.count(), 1);
        EXPECT_EQ(manager.syncLevelUpdates, 1);
        EXPECT_EQ(manager.managedCategories(),
                  (QList<Cat>{
                      Cat::PulserLink, Cat::PresetListLink, Cat::DeviceDataLink, Cat::PresetLink}));

        // A second holder of one category counts up; the category stays managed until both go.
        LinkInterest second({Cat::PresetLink}, &manager);
        EXPECT_EQ(manager.interestCount(Cat::PresetLink), 2);
    }
    EXPECT_EQ(manager.interestCount(Cat::PresetLink), 0);
    EXPECT_TRUE(manager.managedCategories().isEmpty());
    EXPECT_EQ(manager.syncLevelUpdates, 4);
    EXPECT_EQ(changed.count(), 4);
}

TEST(AbstractSyncManager, stateSignalsOnlyOnRealChanges)
{
    RecordingSyncManager manager;
    QSignalSpy changed(&manager, &AbstractSyncManager::linkStateChanged);
    manager.setLinkState(Cat::DeviceDataLink, State::InSync);
    EXPECT_EQ(changed.count(), 0) << "a new entry starts InSync";
    EXPECT_EQ(manager.currentLinkStateForCategory(Cat::DeviceDataLink), State::InSync);
    manager.setLinkState(Cat::DeviceDataLink, State::Syncing);
    manager.setLinkState(Cat::DeviceDataLink, State::Syncing);
    EXPECT_EQ(changed.count(), 1);

    manager.insertObjDependency(Cat::CusConDefinitionLink, "cc1");
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(manager.currentLinkStateForCategory(Cat::CusConDefinitionLink), State::OutOfSync);
    manager.removeObjDependency(Cat::CusConDefinitionLink, "cc1");
    EXPECT_EQ(manager.currentLinkStateForCategory(Cat::CusConDefinitionLink), State::InSync);

    manager.resetAllLinkStates();
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(manager.currentLinkStateForCategory(Cat::DeviceDataLink), State::OutOfSync);
}

class SyncRequestTest : public ::testing::Test
{
protected:
    ZkTest::ScriptedMockDevice device;
    RecordingSyncManager manager{&device};
};

TEST_F(SyncRequestTest, conditionHoldsTheStateUntilItIsMet)
{
    bool done = false;
    manager.announceSyncRequest(Cat::CusConValuesLink, "cc", [&done] { return done; });
    auto *a = new FakeRequest;
    auto *b = new FakeRequest;
    manager.registerSyncRequest(a, 1.0, Cat::CusConValuesLink, "cc");
    manager.registerSyncRequest(b, 1.0, Cat::CusConValuesLink, "cc");
    a->succeed();
    EXPECT_EQ(manager.currentLinkStateForCategory(Cat::CusConValuesLink), State::Syncing);
    done = true;
    b->succeed();
    EXPECT_EQ(manager.currentLinkStateForCategory(Cat::CusConValuesLink), State::InSync);

    // The condition went with the InSync: a later sync of the pair ends on its request alone.
    done = false;
    auto *c = new FakeRequest;
    manager.registerSyncRequest(c, 1.0, Cat::CusConValuesLink, "cc");
    c->succeed();
    EXPECT_EQ(manager.currentLinkStateForCategory(Cat::CusConValuesLink), State::InSync);
}

TEST_F(SyncRequestTest, failedRequestLeavesThePairOutOfSyncAndDropsTheCondition)
{
    int asked = 0;
    manager.announceSyncRequest(Cat::CusConDefinitionLink, "cc", [&asked] {
        ++asked;
        return false;
    });
    auto *a = new FakeRequest;
    manager.registerSyncRequest(a, 1.0, Cat::CusConDefinitionLink, "cc");
    a->failWith(Lzk::AbstractRequest::TimedOut);
    EXPECT_EQ(manager.currentLinkStateForCategory(Cat::CusConDefinitionLink), State::OutOfSync);

    auto *b = new FakeRequest;
    manager.registerSyncRequest(b, 1.0, Cat::CusConDefinitionLink, "cc");
    b->succeed();
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(manager.currentLinkStateForCategory(Cat::CusConDefinitionLink), State::InSync);
}

TEST_F(SyncRequestTest, announcingOnAnOfflineDeviceIsIgnored)
{
    device.setOnline(false);
    manager.announceSyncRequest(Cat::CusConValuesLink, "cc", [] { return false; });
    EXPECT_EQ(manager.currentLinkStateForCategory(Cat::CusConValuesLink), State::InSync);
    auto *a = new FakeRequest;
    manager.registerSyncRequest(a, 1.0, Cat::CusConValuesLink, "cc");
    a->succeed();
    EXPECT_EQ(manager.currentLinkStateForCategory(Cat::CusConValuesLink), State::InSync);
}

TEST(AbstractSyncManagerProgress, placeholdersAndRequestsMakeTheWeightedMean)
{
    RecordingSyncManager manager;
    QSignalSpy progressed(&manager, &AbstractSyncManager::syncProgressed);
    EXPECT_TRUE(std::isnan(manager.currentProgress()));

    EXPECT_EQ(manager.prRegisterPlaceholder(1.0), 0);
    ASSERT_EQ(progressed.count(), 1);
    EXPECT_DOUBLE_EQ(progressed.last().at(0).toDouble(), 0.0);
    EXPECT_EQ(manager.prRegisterPlaceholder(1.0), 1);

    auto *request = new FakeRequest;
    request->setProgress(0.5);
    manager.prFillPlaceholder(0, request);
    EXPECT_DOUBLE_EQ(manager.currentProgress(), 0.25);
    EXPECT_TRUE(manager.prCancelPlaceholder(1));
    EXPECT_DOUBLE_EQ(progressed.last().at(0).toDouble(), 0.75);
    EXPECT_FALSE(manager.prCancelPlaceholder(1));

    request->setProgress(0.8);
    EXPECT_DOUBLE_EQ(progressed.last().at(0).toDouble(), 0.9);
    request->succeed();
    EXPECT_TRUE(std::isnan(manager.currentProgress()));
    // Tokens start again once the list is empty.
    EXPECT_EQ(manager.prRegisterPlaceholder(2.0), 0);
}

TEST(AbstractSyncManagerProgress, aFailedRequestCountsAsDoneOnceGone)
{
    RecordingSyncManager manager;
    auto *first = new FakeRequest;
    auto *second = new FakeRequest;
    manager.prRegisterRequest(first, 1.0);
    manager.prRegisterRequest(second, 3.0);
    first->failWith(Lzk::AbstractRequest::Rejected);
    QPointer<FakeRequest> gone(first);
    QTest::qWait(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(gone.isNull());
    EXPECT_DOUBLE_EQ(manager.currentProgress(), 0.25);
    second->succeed();
    EXPECT_TRUE(std::isnan(manager.currentProgress()));
}

TEST_F(SyncRequestTest, takeOverResyncsEveryManagedCategoryOnceTheRequestFinishes)
{
    manager.setLinkState(Cat::PulserLink, State::InSync);
    manager.setLinkState(Cat::PresetLink, State::Syncing);
    LinkInterest interest({Cat::PulserLink, Cat::PresetLink}, &manager);
    manager.resynced.clear();

    manager.takeOverAndResync(); // no request: nothing follows
    auto *request = new FakeRequest;
    manager.takeOverRequest = request;
    manager.takeOverAndResync();
    EXPECT_TRUE(manager.resynced.isEmpty());
    request->succeed();
    EXPECT_EQ(manager.resynced, (QList<Cat>{Cat::PulserLink, Cat::PresetLink}));
}

TEST_F(SyncRequestTest, recallByPositionOutsideThePresetListIsRefused)
{
    ZkTest::LogCapture log;
    EXPECT_EQ(manager.selectPresetByPos(0), nullptr) << "the device has no preset list";
    EXPECT_EQ(manager.selectPresetByPos(-1), nullptr);
    EXPECT_TRUE(log.contains(QStringLiteral("No preset at position")));
}

TEST_F(SyncRequestTest, identifyCommandGoesToAllComponents)
{
    QPointer<Lzk::BasicRequest> request = manager.sendIdentifyCmd();
    ASSERT_TRUE(request);
    EXPECT_TRUE(request->isStarted());
    QSignalSpy finished(request.data(), &Lzk::AbstractRequest::finished);
    ASSERT_TRUE(finished.wait(2000));
    ASSERT_EQ(device.executed().size(), 1);
    const Lzk::DeviceCommand &cmd = device.executed().first();
    ASSERT_TRUE(cmd.header);
    EXPECT_EQ(cmd.header->msgType(), int(Lzk::V2MsgType::Identify));
    EXPECT_EQ(cmd.header->componentId(), 255);
}

TEST(LinkInterest, movesItsInterestAndOutlivesItsManager)
{
    auto manager = std::make_unique<RecordingSyncManager>();
    LinkInterest first({Cat::MonitoringLink}, manager.get());
    LinkInterest moved(std::move(first));
    EXPECT_EQ(manager->interestCount(Cat::MonitoringLink), 1);
    LinkInterest assigned;
    assigned = std::move(moved);
    EXPECT_EQ(manager->interestCount(Cat::MonitoringLink), 1);
    assigned = LinkInterest({Cat::PresetLink}, manager.get());
    EXPECT_EQ(manager->interestCount(Cat::MonitoringLink), 0);
    EXPECT_EQ(manager->interestCount(Cat::PresetLink), 1);
    manager.reset();
    EXPECT_EQ(assigned.manager(), nullptr); // its destructor must not touch the dead manager
}

TEST(AbstractSyncManager, cannotBeCreatedFromQml)
{
    const QMetaObject &meta = AbstractSyncManager::staticMetaObject;
    const int creatable = meta.indexOfClassInfo("QML.Creatable");
    ASSERT_GE(creatable, 0);
    EXPECT_STREQ(meta.classInfo(creatable).value(), "false");
    const int reason = meta.indexOfClassInfo("QML.UncreatableReason");
    ASSERT_GE(reason, 0);
    EXPECT_STREQ(meta.classInfo(reason).value(),
                 "Type is created when device found online, not on demand!");
    EXPECT_GE(meta.indexOfEnumerator("LinkState"), 0);
    EXPECT_LT(meta.indexOfEnumerator("LinkCategory"), 0);
}

} // namespace
