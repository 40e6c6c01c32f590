#include "amp2mockfixture.h"

#include <base/devices/presetlistsynceramp2.h>
#include <domain/sync/syncmanageramp2.h>

#include <gtest/gtest.h>

namespace {

using Lzl::AbstractSyncManager;
using ZkTest::Amp2MockTest;
using Index = Lzk::PresetInfoList::Index;

const Lzk::TIAddr nameAddr{"device", "name"};

TEST_F(Amp2MockTest, presetListSyncerReadsAllListsOfTheMock)
{
    std::unique_ptr<Lzl::Amp2MockDevice> fixtureDevice = makeDevice(true);
    fixtureDevice->setPreset({4, true, 0}, namedImage(QStringLiteral("Evening")), false);
    auto *syncer = qobject_cast<Lzk::PresetListSyncerAmp2 *>(fixtureDevice->presetListSyncer());
    ASSERT_NE(syncer, nullptr);

    ASSERT_TRUE(ZkTest::runToEnd(syncer->resyncAllPresetLists()).finished);
    EXPECT_EQ(syncer->xlSyncState(), Lzk::PresetListSyncerAmp2::InSync);
    EXPECT_EQ(syncer->xoverPresetInfoList().nPresets(), 6);
    ASSERT_EQ(syncer->presetInfoList().data().size(), 1);
    EXPECT_EQ(syncer->presetInfoList().presetIdx(0), (Index{4, true, 0}));
    EXPECT_EQ(syncer->presetInfoList().name(0), QStringLiteral("Evening"));
    ZkTest::settle();
}

TEST_F(Amp2MockTest, syncManagerSavesRecallsAndReadsBackAPreset)
{
    auto *syncer = qobject_cast<Lzk::PresetListSyncerAmp2 *>(device->presetListSyncer());
    ASSERT_NE(syncer, nullptr);
    std::unique_ptr<Lzk::DPreset> working = emptyGlobal();
    auto manager = std::make_unique<Lzl::SyncManagerAmp2>(
        working.get(), device.get(), s_repo->modelConfigRepo());
    ASSERT_TRUE(ZkTest::runToEnd(syncer->resyncPresetList()).finished);

    working->writeValue(nameAddr, QStringLiteral("Evening"), false);
    ASSERT_TRUE(
        ZkTest::runToEnd(manager->submitCurrentAsNewPreset(QStringLiteral("Evening"))).finished);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !manager->presetSyncOngoing(); }, 5000));
    EXPECT_EQ(manager->currentLinkStateForCategory(AbstractSyncManager::PresetLink),
              AbstractSyncManager::InSync);
    ASSERT_EQ(device->presetList().data().size(), 1);
    const Index saved = device->presetList().presetIdx(0);
    EXPECT_TRUE(saved.up);
    EXPECT_EQ(device->presetList().name(0), QStringLiteral("Evening"));
    EXPECT_EQ(device->activePresetIdx_(), saved);

    working->writeValue(nameAddr, QStringLiteral("Scratch"), false);
    ASSERT_TRUE(ZkTest::runToEnd(manager->selectPresetByIdx(saved)).finished);
    bool done = false;
    manager->resyncPreset([&done] { done = true; }, [] {}, false);
    ASSERT_TRUE(QTest::qWaitFor([&done] { return done; }, 5000));
    EXPECT_EQ(working->readValue(nameAddr).toString(), QStringLiteral("Evening"));
    EXPECT_EQ(device->livePreset()->readValue(nameAddr).toString(), QStringLiteral("Evening"));

    ZkTest::settle();
    manager.reset();
    ZkTest::settle();
}

} // namespace
