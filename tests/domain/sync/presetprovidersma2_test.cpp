#include <base/devices/presetlistsynceramp2.h>
#include <base/presettree/dpreset.h>
#include <domain/sync/presetprovidersma2.h>
#include <domain/sync/syncmanageramp2.h>

#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTest>
#include <qqml.h>

#include <memory>
#include <tests/base/devices/presetstore.h>
#include <tests/base/devices/requestwatch.h>
#include <tests/domain/config/shippedrepotest.h>

namespace PresetProviderSma2Tests {

using Lzl::PresetProviderSma2;

Lzk::DeviceData amp2DeviceData()
{
    Lzk::tDeviceData record;
    record.deviceTypeId = 176;
    record.nComponentsClaimed = 1;
    return Lzk::DeviceData(record);
}

// The provider as the QML parts of a controller window use it: made by the engine from the
// type registry, given the manager, its state bound and its push invoked.
class PresetProviderSma2Qml : public ShippedRepoTest
{
protected:
    static void SetUpTestSuite()
    {
        ShippedRepoTest::SetUpTestSuite();
        qmlRegisterTypesAndRevisions<PresetProviderSma2>("Zelkora.Sync", 1);
    }

    PresetProviderSma2Qml()
        : device(s_repo, amp2DeviceData())
        , preset(s_repo->createEmptyPresetUP(Lzk::PresetTypeId{4001}))
    {
        device.setPresetListSyncer(new Lzk::PresetListSyncerAmp2(&device, false));
        manager = std::make_unique<Lzl::SyncManagerAmp2>(
            preset.get(), &device, s_repo->modelConfigRepo());
    }

    ~PresetProviderSma2Qml() override
    {
        ZkTest::settle();
        manager.reset();
        ZkTest::settle();
    }

    std::unique_ptr<QObject> create(const QByteArray &qml)
    {
        QQmlComponent component(&engine);
        component.setData(qml, QUrl());
        std::unique_ptr<QObject> object(component.create());
        EXPECT_TRUE(object) << component.errorString().toStdString();
        return object;
    }

    ZkTest::PresetStoreMockDevice device;
    std::unique_ptr<Lzk::DPreset> preset;
    std::unique_ptr<Lzl::SyncManagerAmp2> manager;
    QQmlEngine engine;
};

TEST_F(PresetProviderSma2Qml, createdFromQmlFollowsTheManagersPresetLink)
{
    engine.rootContext()->setContextProperty(QStringLiteral("amp2Manager"), manager.get());
    const auto object = create("import Zelkora.Sync\n"
                               "PresetProviderSma2 {\n"
                               "    manager: amp2Manager\n"
                               "    property int seen: state\n"
                               "}\n");
    auto *provider = qobject_cast<PresetProviderSma2 *>(object.get());
    ASSERT_TRUE(provider);
    EXPECT_EQ(provider->manager(), manager.get());
    EXPECT_EQ(provider->preset(), preset.get());
    EXPECT_EQ(object->property("seen").toInt(), Lzl::PresetProvider::NotInStep);

    // A push started from QML: once it is done the binding shows the preset in step.
    ASSERT_TRUE(QMetaObject::invokeMethod(object.get(), "push"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return object->property("seen").toInt() == Lzl::PresetProvider::Ready; }, 5000));
    EXPECT_FALSE(device.store().liveImage().isEmpty());
}

TEST_F(PresetProviderSma2Qml, withoutAManagerItHasNothingAndFailsFetches)
{
    const auto object = create("import Zelkora.Sync\nPresetProviderSma2 {}\n");
    auto *provider = qobject_cast<PresetProviderSma2 *>(object.get());
    ASSERT_TRUE(provider);
    EXPECT_EQ(provider->preset(), nullptr);
    EXPECT_EQ(provider->state(), Lzl::PresetProvider::NotInStep);
    EXPECT_TRUE(provider->availableInputTypes().isEmpty());
    provider->push();
    int failures = 0;
    provider->fetch([] { ADD_FAILURE() << "fetched without a manager"; }, [&] { ++failures; });
    EXPECT_EQ(failures, 1);

    // A manager that goes away leaves the provider as if it never had one.
    provider->setManager(manager.get());
    EXPECT_EQ(provider->preset(), preset.get());
    manager.reset();
    EXPECT_EQ(provider->manager(), nullptr);
    EXPECT_EQ(provider->preset(), nullptr);
}

} // namespace PresetProviderSma2Tests
