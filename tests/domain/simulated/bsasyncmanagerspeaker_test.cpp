#include "bsatestfixture.h"

#include <base/binary/binaryconverter.h>
#include <base/binary/devext/inputselectplus.h>
#include <base/binary/devext/pilottone.h>
#include <base/device/modelinfo.h>
#include <base/devices/presetlistsyncer.h>
#include <base/devices/simplecommandrequest.h>
#include <domain/capabilities/deviceconfighelper.h>
#include <domain/sync/syncmanagerspeaker.h>

#include <QTest>

#include <tests/base/devices/requestwatch.h>

namespace {

using Lzl::AbstractSyncManager;
using Index = Lzk::PresetInfoList::Index;

class BsaSpeakerSync : public ZkTest::BsaDeviceTest
{};

TEST_F(BsaSpeakerSync, managerReadsAndWritesTheSimulatedLoudspeaker)
{
    const auto device = makeDevice(bsaVendor, 1);
    device->setPreset({5, false, 0}, imageOf(*device, "Five"));
    device->setPreset({2, false, 1}, imageOf(*device, "Bank one"));
    ASSERT_TRUE(ZkTest::runToEnd(device->sendRecallRequest({5, false, 0}, {})).finished);

    auto working = s_repo->createEmptyPresetUP(bsaPresetType);
    auto manager = std::make_unique<Lzl::SyncManagerSpeaker>(working.get(), device.get());
    const auto state = [&manager](AbstractSyncManager::LinkCategory cat) {
        return manager->currentLinkStateForCategory(cat);
    };
    const auto settlesInSync = [&](AbstractSyncManager::LinkCategory cat) {
        return QTest::qWaitFor([&] { return state(cat) == AbstractSyncManager::InSync; }, 10000);
    };

    // Device data: a new name and the input selection go to the device.
    manager->submitName(QStringLiteral("Left Beam"));
    ASSERT_TRUE(settlesInSync(AbstractSyncManager::DeviceDataLink));
    EXPECT_EQ(device->deviceData().name(), "Left Beam");
    EXPECT_EQ(manager->deviceData().name(), "Left Beam");

    const Lzk::PresetDescription *description
        = Lzl::DeviceConfigHelper::developerDescriptionByDeviceId(*s_repo, Lzk::DeviceTypeId{273});
    AbstractSyncManager::InputSelectPlusPT choice;
    choice.inputSelect.addPrioLevel(
        Lzk::Inputtype::Aes1, 0.0, 0.0, *description, Lzk::InputSelectPlus::AesSpdifSwitch::Spdif);
    choice.pilotTone.set(*description, Lzk::PilotTone::Inputtype::Aes, true, 20000.0, -20.0);
    choice.sendPilotTone = true;
    ASSERT_TRUE(ZkTest::runToEnd(manager->submitUserInput(choice)).finished);
    const Lzk::DeviceDataExtension extension = device->deviceDataExtension();
    EXPECT_EQ(Lzk::InputSelectPlus::fromDeviceDataExtension(extension).inputtypes(),
              (QList<Lzk::Inputtype>{Lzk::Inputtype::Aes1}));
    EXPECT_TRUE(Lzk::PilotTone::fromDeviceDataExtension(extension).isActive(
        Lzk::PilotTone::Inputtype::Aes));
    EXPECT_EQ(Lzk::modelId(extension, 0), 1); // the model information stays

    // Preset list.
    manager->resyncCategory(AbstractSyncManager::PresetListLink);
    ASSERT_TRUE(settlesInSync(AbstractSyncManager::PresetListLink));
    const Lzk::PresetInfoList &list = device->presetListSyncer()->presetInfoList();
    ASSERT_EQ(list.data().size(), 2);
    EXPECT_EQ(list.presetIdx(0), (Index{5, false, 0}));
    EXPECT_EQ(list.presetIdx(1), (Index{2, false, 1}));

    // Preset read: the working preset becomes what the device runs.
    bool read = false;
    manager->resyncPreset([&read] { read = true; }, [] { ADD_FAILURE() << "read failed"; }, false);
    ASSERT_TRUE(QTest::qWaitFor([&read] { return read; }, 10000));
    EXPECT_EQ(working->deviceItem()->childData(u"name", 0).toString(), "Five");

    // Whole-preset upload: the device runs the working preset.
    working->writeValue(Lzk::TIAddr{"device", "name"}, QStringLiteral("Uploaded"), false);
    working->writeValue(Lzk::TIAddr{"device", "output", 0, "mute"}, true, false);
    ASSERT_TRUE(ZkTest::runToEnd(manager->syncPresetToDevice(false)).finished);
    EXPECT_EQ(liveName(*device), "Uploaded");
    EXPECT_TRUE(
        device->livePreset()->readValue(Lzk::TIAddr{"device", "output", 0, "mute"}).toBool());
    const auto live = device->binaryConverter()->buildPresetFromBinary(device->liveImage());
    EXPECT_EQ(live->deviceItem()->childData(u"name", 0).toString(), "Uploaded");
    // The stored presets are untouched.
    EXPECT_EQ(device->presetList().data().size(), 2);

    ZkTest::settle();
    manager.reset();
    ZkTest::settle();
}

} // namespace
