#include <base/binary/daglobal/daglobalspecs.h>
#include <base/core/exception.h>
#include <base/device/modelinfo.h>
#include <base/devices/retrievedevicedatarequest.h>
#include <base/files/fileutils.h>
#include <base/presettree/dpreset.h>
#include <base/presettree/treeitemaddresshelper.h>
#include <domain/devicemanager/devicemanager.h>
#include <domain/firmware/firmwarerepositoryuniversal.h>
#include <domain/projectdb/binarypresetlistsqlmodel.h>
#include <domain/projectdb/dbmanager.h>
#include <domain/projectdb/presetlistsqlmodel.h>
#include <domain/projectdb/projectsettings.h>
#include <domain/simulated/amp2mockdevice.h>
#include <domain/simulated/bsamockdevice.h>
#include <domain/simulated/mockdevicefactory.h>
#include <domain/simulated/mockdevicelistmodel.h>
#include <domain/simulated/zprmockdevice.h>
#include <domain/sync/abstractsyncmanager.h>

#include <gtest/gtest.h>

#include <QColor>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <optional>
#include <tests/base/devices/requestoutcome.h>
#include <tests/base/devices/requestwatch.h>
#include <tests/domain/config/shippedrepotest.h>
#include <tests/support/exceptionmessage.h>
#include <tests/support/logcapture.h>
#include <tests/support/qstringprinter.h>
#include <tests/support/tempfiles.h>

namespace {

using Lzk::DeviceTypeId;
using Lzk::FirmwareVersionNumber;
using Lzl::MockDeviceFactory;

Lzk::DeviceData deviceOfType(int type, int vendor = 1, int variant = 0)
{
    Lzk::tDeviceData record;
    record.deviceTypeId = quint16(type);
    record.vendorId = quint8(vendor);
    record.firmwareVariant = quint8(variant);
    return Lzk::DeviceData(record);
}

TEST(MockDeviceFactory, templateStartsAsTheDefaultMockDevice)
{
    const MockDeviceFactory factory(nullptr);
    const Lzk::DeviceData &data = factory.templateData();
    ASSERT_EQ(data.componentCount(), 1);
    EXPECT_EQ(Lzk::toInt(data.typeId()), 132);
    EXPECT_EQ(data.firmwareVersion(), FirmwareVersionNumber(0, 9, 10, 0));
    EXPECT_EQ(data.serial(), 12345);
    EXPECT_EQ(data.name(), QStringLiteral("Mock Device"));
    EXPECT_EQ(Lzk::toInt(data.vendorId()), 1);
    EXPECT_EQ(data.startupPreset(), 255);
    EXPECT_EQ(data.nComponentsClaimed(), 1);
    EXPECT_EQ(data.metaFlags(), 0);
    EXPECT_EQ(data.hardwareFeatures(), 0u);
    EXPECT_EQ(data.genericFlags(), 0);
    EXPECT_EQ(data.firmwareVariant(), 0);
    EXPECT_EQ(data.ip().toIPv4Address(), 0u);
    EXPECT_EQ(factory.specMini(), Lzk::DeviceSpecMini());
    EXPECT_TRUE(factory.modelName().isEmpty());
}

TEST(MockDeviceFactory, setterChangesOnlyItsField)
{
    MockDeviceFactory factory(nullptr);
    const Lzk::DeviceSpecMini spec(Lzk::VendorId{0x1D}, DeviceTypeId{273}, {2});
    factory.setSpecMini(spec);
    EXPECT_EQ(factory.templateData().metaFlags(), 1);
    EXPECT_EQ(Lzk::toInt(factory.templateData().typeId()), 273);
    EXPECT_EQ(Lzk::toInt(factory.templateData().vendorId()), 0x1D);
    EXPECT_EQ(factory.specMini(), spec);

    factory.setDeviceTypeId(DeviceTypeId{132});
    EXPECT_EQ(factory.templateData().metaFlags(), 0);
    factory.setDeviceTypeId(DeviceTypeId{177});
    EXPECT_EQ(factory.templateData().metaFlags(), 1);
    // The spec is only replaced through its own setter.
    EXPECT_EQ(factory.specMini(), spec);

    factory.setHardwareFeatures(0x80000101u);
    factory.setFirmwareVariant(9);
    factory.setFirmwareVersion({1, 2, 3, 4});
    factory.setVendorId(Lzk::VendorId{7});
    factory.setModelName(QStringLiteral("Model X"));
    const Lzk::DeviceData &data = factory.templateData();
    EXPECT_EQ(data.hardwareFeatures(), 0x80000101u);
    EXPECT_EQ(data.firmwareVariant(), 9);
    EXPECT_EQ(data.firmwareVersion(), FirmwareVersionNumber(1, 2, 3, 4));
    EXPECT_EQ(Lzk::toInt(data.vendorId()), 7);
    EXPECT_EQ(data.serial(), 12345);
    EXPECT_EQ(factory.modelName(), QStringLiteral("Model X"));
}

TEST(MockDeviceFactory, invalidNameIsRefusedAndTheOldNameStays)
{
    MockDeviceFactory factory(nullptr);
    const QString names[] = {QString(), QString(32, u'n'), QStringLiteral("caf\u20ac")};
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_THROW(factory.setName(name), Lzk::IllegalDeviceName);
        EXPECT_EQ(factory.templateData().name(), QStringLiteral("Mock Device"));
    }
    factory.setName(QString(31, u'n'));
    EXPECT_EQ(factory.templateData().name(), QString(31, u'n'));
}

TEST(MockDeviceFactory, currentFirmwareFallsBackPerFamily)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Vendor 1: variant 0 of a ZPR module, variant 1 of an Amp2 amplifier.
    ZkTest::writeFile(dir, QStringLiteral("zpr-0x01-1-v2.3.4.5.sfwu"));
    ZkTest::writeFile(dir, QStringLiteral("amp2-0x01-201-v0.104.2.0.sfwu"));
    const Lzl::FirmwareRepositoryUniversal repo(dir.path(), QString());

    const struct
    {
        int type;
        int variant;
        FirmwareVersionNumber expected;
    } cases[] = {
        {132, 0, {2, 3, 4, 5}},   // indexed
        {176, 1, {0, 104, 2, 0}}, // indexed
        {176, 0, {1, 0, 0, 0}},
        {132, 3, {1, 2, 0, 0}}, // ZPR hardware without a file
        {128, 5, {1, 2, 0, 0}},
        {154, 0, {0, 103, 0, 0}}, // type 154 reads its own firmware line
        {134, 2, {1, 0, 0, 0}},   // not ZPR hardware
        {177, 0, {1, 0, 0, 0}},
        {273, 0, {1, 0, 0, 0}},
        {0, 2, {1, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        SCOPED_TRACE(c.variant);
        EXPECT_EQ(MockDeviceFactory::currentFirmware(repo, deviceOfType(c.type, 1, c.variant)),
                  c.expected);
    }

    MockDeviceFactory factory(nullptr);
    factory.setFirmwareVersionToCurrent(repo);
    EXPECT_EQ(factory.templateData().firmwareVersion(), FirmwareVersionNumber(2, 3, 4, 5));
    factory.setDeviceTypeId(DeviceTypeId{154});
    factory.setFirmwareVersionToCurrent(repo);
    EXPECT_EQ(factory.templateData().firmwareVersion(), FirmwareVersionNumber(0, 103, 0, 0));
}

// Devices built on the shipped definitions, read back through the host's own requests.
class FactoryDeviceTest : public ShippedRepoTest
{
protected:
    struct HostView
    {
        Lzk::DeviceData data;
        Lzk::DeviceDataExtension extension;
        quint32 uniqueId = 0;
    };

    static HostView readDeviceData(Lzk::MockDevice &device)
    {
        device.setAnswerDelay(0);
        HostView view;
        auto *read = new Lzk::RetrieveDeviceDataRequest(&device);
        read->send();
        const ZkTest::RequestOutcome outcome
            = ZkTest::waitForEnd(read, [&view](Lzk::RetrieveDeviceDataRequest *r) {
                  view.data = r->deviceData();
                  view.extension = r->extension();
                  view.uniqueId = r->uniqueId();
              });
        EXPECT_TRUE(outcome.finished);
        return view;
    }
};

TEST_F(FactoryDeviceTest, beamSteeringDeviceCarriesTheFactoryModelRecord)
{
    MockDeviceFactory factory(s_repo);
    const Lzk::DeviceSpecMini spec(Lzk::VendorId{0x1D}, DeviceTypeId{273}, {2});
    factory.setSpecMini(spec);
    factory.setModelName(QStringLiteral("Beam Two"));
    factory.setName(QStringLiteral("Left Beam"));

    const quint32 uid = MockDeviceFactory::nextUniqueId();
    const std::unique_ptr<Lzl::BsaMockDevice> device = factory.buildBsaDevice();
    ASSERT_TRUE(device);
    EXPECT_EQ(device->parent(), nullptr);
    EXPECT_TRUE(device->isOnline());
    EXPECT_EQ(MockDeviceFactory::nextUniqueId(), uid + 1);

    const HostView view = readDeviceData(*device);
    EXPECT_EQ(view.uniqueId, uid);
    EXPECT_EQ(view.data.name(), QStringLiteral("Left Beam"));
    EXPECT_EQ(view.data.metaFlags(), 1);
    EXPECT_EQ(Lzk::deviceSpecMini(view.data, view.extension), spec);
    ASSERT_EQ(view.extension.componentCount(), 1);
    EXPECT_EQ(Lzk::modelName(view.extension, 0), QStringLiteral("Beam Two"));
}

TEST_F(FactoryDeviceTest, deviceTypePicksTheSimulatedFamily)
{
    const struct
    {
        int type;
        const char *className;
        int liveType; // preset type of the live preset
    } cases[] = {
        {176, "Lzl::Amp2MockDevice", 4001},
        {177, "Lzl::Amp2MockDevice", 4001},
        {273, "Lzl::BsaMockDevice", 252},
        {132, "Lzl::ZprMockDevice", 6500},
        {65, "Lzl::ZprMockDevice", 6500},
        {150, "Lzl::ZprMockDevice", 6500},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        MockDeviceFactory factory(s_repo);
        factory.setDeviceTypeId(DeviceTypeId{c.type});
        const std::unique_ptr<Lzk::MockDevice> device = factory.buildDevice(false);
        ASSERT_TRUE(device);
        EXPECT_STREQ(device->metaObject()->className(), c.className);
        EXPECT_EQ(Lzk::toInt(device->typeId()), c.type);
        std::unique_ptr<Lzk::DPreset> live;
        if (auto *amp2 = qobject_cast<Lzl::Amp2MockDevice *>(device.get()))
            live = amp2->getLivePresetClone();
        else if (auto *zpr = qobject_cast<Lzl::ZprMockDevice *>(device.get()))
            live = zpr->getLivePresetClone();
        if (live)
            EXPECT_EQ(Lzk::toInt(live->presetTypeId()), c.liveType);
    }
}

TEST_F(FactoryDeviceTest, typeWithoutDeveloperPresetIsRefusedAfterTakingAnId)
{
    // Type 0 has no developer preset type, so no live preset can be made for it.
    MockDeviceFactory factory(s_repo);
    factory.setDeviceTypeId(DeviceTypeId{0});
    const quint32 uid = MockDeviceFactory::nextUniqueId();
    EXPECT_THROW(factory.buildDevice(false), Lzk::Exception);
    EXPECT_EQ(MockDeviceFactory::nextUniqueId(), uid);
}

TEST_F(FactoryDeviceTest, unchangedFactoryBuildsTheDefaultDeviceWithConsecutiveIds)
{
    const MockDeviceFactory first(s_repo);
    const MockDeviceFactory second(s_repo);
    const quint32 uid = MockDeviceFactory::nextUniqueId();
    EXPECT_GE(uid, MockDeviceFactory::firstUniqueId);

    const std::unique_ptr<Lzk::MockDevice> a = first.buildDevice(false);
    const std::unique_ptr<Lzk::MockDevice> b = second.buildDevice(false);
    EXPECT_EQ(a->uniqueId(), uid);
    EXPECT_EQ(b->uniqueId(), uid + 1);

    const HostView view = readDeviceData(*b);
    EXPECT_EQ(view.uniqueId, uid + 1);
    EXPECT_EQ(Lzk::toInt(view.data.typeId()), 132);
    EXPECT_EQ(view.data.firmwareVersion(), FirmwareVersionNumber(0, 9, 10, 0));
    EXPECT_EQ(view.data.serial(), 12345);
    EXPECT_EQ(view.data.name(), QStringLiteral("Mock Device"));
    EXPECT_EQ(Lzk::toInt(view.data.vendorId()), 1);
    EXPECT_EQ(view.data.startupPreset(), 255);
}

TEST_F(FactoryDeviceTest, amp2FixtureGivesTheExampleChannel)
{
    using Lzk::TIAddr;
    namespace Ah = Lzk::TreeItemAddressHelper;
    MockDeviceFactory factory(s_repo);
    const Lzk::DeviceSpecMini spec = DAGlobalBin::Spec4A8C();
    factory.setSpecMini(spec);

    const auto plain = factory.buildAmp2Device(false);
    EXPECT_EQ(Ah::nInputs(plain->getLivePresetClone().get()),
              Lzk::Amp2::nChannelsForDeviceSpec(spec));

    const auto device = factory.buildAmp2Device(true);
    const std::unique_ptr<Lzk::DPreset> live = device->getLivePresetClone();
    ASSERT_TRUE(live);
    ASSERT_EQ(Ah::nInputs(live.get()), 1);
    const TIAddr input = Ah::in(0);
    EXPECT_EQ(live->readValue(TIAddr{input, "name"}).toString(), QStringLiteral("Example Channel"));
    EXPECT_EQ(live->readValue(TIAddr{input, "inputtype"}).toInt(), 3);
    EXPECT_EQ(live->readValue(TIAddr{input, "colour"}).value<QColor>(), QColor(5, 20, 178));
    EXPECT_EQ(live->readValue(TIAddr{input, "speaker-preset-ref", "product-line-id"}).toString(),
              QStringLiteral("mock.sys1"));
    EXPECT_EQ(
        live->readValue(TIAddr{input, "speaker-preset-ref", "speaker-component-id"}).toString(),
        QStringLiteral("2way"));
    EXPECT_EQ(live->readValue(TIAddr{input, "speaker-preset-ref", "preset-id"}).toString(),
              QStringLiteral("default"));
    ASSERT_EQ(live->nChildren(input, QStringLiteral("eq")), 7);
    const double frequencies[] = {25, 75, 225, 675, 2025, 6075, 18225};
    const double gains[] = {10, 5.403, -4.161, -9.900, -6.536, 2.837, 9.602};
    for (int band = 0; band < 7; ++band) {
        SCOPED_TRACE(band);
        // The device stores its own encoding, so values come back at its resolution.
        EXPECT_NEAR(live->readValue(TIAddr{input, "eq", band, "frequency"}).toDouble(),
                    frequencies[band],
                    frequencies[band] * 0.01);
        EXPECT_NEAR(
            live->readValue(TIAddr{input, "eq", band, "gain"}).toDouble(), gains[band], 0.05);
        EXPECT_NEAR(live->readValue(TIAddr{input, "eq", band, "quality"}).toDouble(), 1.4, 0.05);
        EXPECT_TRUE(live->readValue(TIAddr{input, "eq", band, "active"}).toBool());
    }
    for (int output = 0; output < 2; ++output) {
        SCOPED_TRACE(output);
        EXPECT_EQ(live->readValue(TIAddr{Ah::out(output), "input-ref"}).toInt(), 0);
        EXPECT_EQ(live->readValue(TIAddr{Ah::out(output), "speaker-component-channel-id"}).toInt(),
                  output);
    }
}

// A developer project in a temporary database, filled through its own tables.
class FactoryProjectTest : public FactoryDeviceTest
{
protected:
    struct Project
    {
        QVariant vendorId = 4;
        QString demoName = QStringLiteral("Stage Left");
        bool analog2 = true;
        bool aes = false;
        bool dante = true;
        bool fullSelection = true;
        QString modelName = QStringLiteral("Project Model");
        quint16 modelId = 0x0203;
        QStringList presets{QStringLiteral("First"), QStringLiteral("Second")};
        bool brokenPreset = false;
    };

    void SetUp() override
    {
        ASSERT_TRUE(m_appData.isValid());
        Lzk::setAppDataDir(m_appData.path());
        ASSERT_TRUE(m_firmwareDir.isValid());
    }
    void TearDown() override { Lzk::setAppDataDir(QString()); }

    std::unique_ptr<Lzl::DbManager> makeProject(const Project &p)
    {
        auto db = Lzl::DbManager::makeTemporaryDbManager(s_repo, &m_brands);
        db->setDeviceTypeId(DeviceTypeId{132});
        Lzl::ProjectSettings *settings = db->projectSettings();
        EXPECT_TRUE(settings->set(QStringLiteral("vendor_id"), p.vendorId));
        EXPECT_TRUE(settings->set(QStringLiteral("model_name"), p.modelName));
        EXPECT_TRUE(settings->setModelId(p.modelId));
        EXPECT_TRUE(settings->set(QStringLiteral("is_full_user_selection_mode"), p.fullSelection));
        EXPECT_TRUE(db->demoDeviceTable()->setAll(p.demoName, p.analog2, p.aes, p.dante));
        Lzl::PresetListSqlModel *model = db->presetListModel();
        for (const QString &name : p.presets) {
            EXPECT_TRUE(model->addNewRow());
            EXPECT_TRUE(model->savePresetToNewRow(
                name, s_repo->createEmptyPresetUP(Lzk::PresetTypeId{6500}).get()));
        }
        if (p.brokenPreset) {
            QSqlQuery query(db->database());
            EXPECT_TRUE(query.exec(QStringLiteral(
                "INSERT INTO presets (name, xml, pos) VALUES ('Broken', 'not xml', 99)")));
        }
        db->reloadModels();
        return db;
    }

    std::unique_ptr<Lzl::ZprMockDevice> buildFrom(const Lzl::DbManager &db)
    {
        const Lzl::FirmwareRepositoryUniversal firmware(m_firmwareDir.path(), QString());
        MockDeviceFactory factory(s_repo);
        auto device = factory.buildDeviceFromDb(db, firmware);
        if (device)
            device->setAnswerDelay(0);
        return device;
    }

    QTemporaryDir m_appData;
    QTemporaryDir m_firmwareDir;
    Lzl::BrandMap m_brands;
};

TEST_F(FactoryProjectTest, projectDescribesTheDeviceAndItsPresetsAreRecalled)
{
    const auto db = makeProject({});
    const auto device = buildFrom(*db);
    ASSERT_TRUE(device);

    const Lzk::DeviceData data = device->deviceData();
    EXPECT_EQ(Lzk::toInt(data.typeId()), 132);
    EXPECT_EQ(data.firmwareVariant(), 9);
    // Bits 3 and 8 always, then analog 2 (bit 0) and Dante (bit 2) from the demo row.
    EXPECT_EQ(data.hardwareFeatures(), 0x10Du);
    EXPECT_EQ(data.name(), QStringLiteral("Stage Left"));
    EXPECT_EQ(Lzk::toInt(data.vendorId()), 4);
    EXPECT_EQ(data.genericFlags() & 1, 1);
    // No firmware file: ZPR hardware falls back to 1.2.0.0.
    EXPECT_EQ(data.firmwareVersion(), FirmwareVersionNumber(1, 2, 0, 0));

    EXPECT_TRUE(device->hasStoredPreset({0, false, 0}));
    EXPECT_TRUE(device->hasStoredPreset({1, false, 0}));
    EXPECT_FALSE(device->hasStoredPreset({2, false, 0}));

    // The recall and both extension writes come through the device's queue.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return device->activeIdx() == Lzk::PresetInfoList::Index{0, false, 0}
                   && Lzk::modelName(device->deviceDataExtension(), 0)
                          == QStringLiteral("Project Model");
        },
        5000));
    const Lzk::DeviceDataExtension extension = device->deviceDataExtension();
    EXPECT_EQ(Lzk::modelId(extension, 0), 0x0203);
    const QByteArray block = extension.blocks().value(0);
    ASSERT_GE(block.size(), 4);
    // The input-selection record leads the block: type 1, length 4, input 1.
    EXPECT_EQ(block.left(4), QByteArray("\x01\x04\x01\x00", 4));
    ZkTest::settle();
}

TEST_F(FactoryProjectTest, exportedDefinitionInstallsItsDeviceImagesInRowOrder)
{
    const auto db = makeProject({});
    QSqlQuery query(db->database());
    ASSERT_TRUE(query.exec(QStringLiteral("UPDATE presets SET is_exported = 1")));
    db->reloadModels();
    const QString target = m_appData.filePath(QStringLiteral("export.ddd"));
    ASSERT_EQ(db->exportDdd(target, true, true, Lzl::NoPresetHash), Lzl::DbManager::Exported);
    const auto definition = Lzl::DbManager::makeReadonlyDbManager(s_repo, target);
    const auto images = definition->buildBinaryPresetModel();
    ASSERT_TRUE(images);
    ASSERT_EQ(images->rowCount(), 2);

    const auto device = buildFrom(*definition);
    ASSERT_TRUE(device);
    EXPECT_EQ(device->responsePreset({0, false, 0}), images->binaryPreset(0));
    EXPECT_EQ(device->responsePreset({1, false, 0}), images->binaryPreset(1));
    EXPECT_FALSE(device->hasStoredPreset({2, false, 0}));
    EXPECT_EQ(device->presetList().sizeOnComponent(0), 2);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return device->activeIdx() == Lzk::PresetInfoList::Index{0, false, 0};
        },
        5000));
    ZkTest::settle();
}

TEST_F(FactoryProjectTest, vendorOutsideAByteBecomesUnset)
{
    const struct
    {
        QVariant stored;
        int expected;
    } cases[] = {{300, 255}, {-1, 255}, {255, 255}, {0, 0}, {42, 42}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored.toInt());
        Project p;
        p.vendorId = c.stored;
        p.presets.clear();
        const auto db = makeProject(p);
        const auto device = buildFrom(*db);
        EXPECT_EQ(Lzk::toInt(device->deviceData().vendorId()), c.expected);
        // The recall and the extension writes end before the device goes.
        ZkTest::settle();
    }
}

TEST_F(FactoryProjectTest, invalidProjectDeviceNameKeepsTheTemplateName)
{
    const QString names[]
        = {QString(32, u'x'), QString(40, u'x'), QStringLiteral(""), QStringLiteral("\u4e2d")};
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        Project p;
        p.demoName = name;
        p.presets.clear();
        const auto db = makeProject(p);
        const auto device = buildFrom(*db);
        EXPECT_EQ(device->deviceData().name(), QStringLiteral("Mock Device"));
        ZkTest::settle();
    }
    Project p;
    p.demoName = QString(31, u'x');
    p.presets.clear();
    const auto db = makeProject(p);
    const auto device = buildFrom(*db);
    EXPECT_EQ(device->deviceData().name(), QString(31, u'x'));
    ZkTest::settle();
}

TEST_F(FactoryProjectTest, brokenPresetInstallsNothingAndSendsNothing)
{
    Project p;
    p.brokenPreset = true;
    const auto db = makeProject(p);
    ZkTest::LogCapture capture;
    const auto device = buildFrom(*db);
    ASSERT_TRUE(device);
    EXPECT_TRUE(capture.contains(QStringLiteral("contains broken presets. Ignoring.")))
        << capture.lines().join('\n').toStdString();
    EXPECT_TRUE(capture.contains(db->fnam()));
    const QByteArray extensionBefore = device->deviceDataExtension().blocks().value(0);

    // Let anything that might have been queued arrive.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_FALSE(device->hasStoredPreset({0, false, 0}));
    EXPECT_EQ(device->presetList().sizeOnComponent(0), 0);
    EXPECT_EQ(device->activeIdx(), Lzk::PresetInfoList::ActiveIndex);
    EXPECT_EQ(device->deviceDataExtension().blocks().value(0), extensionBefore);
}

// As the simulated-device dialog does: build, hand to the device manager, keep in the list.
class FactoryDeviceManagerTest : public ShippedRepoTest
{
protected:
    void SetUp() override
    {
        list = std::make_unique<Lzl::MockDeviceListModel>();
        manager = std::make_unique<Lzl::DeviceManager>(s_repo, QHostAddress::LocalHost);
    }
    void TearDown() override
    {
        // The sync managers' requests end against their devices before either goes.
        manager->stopAllConnections();
        QTest::qWait(50);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        manager.reset();
        list.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::unique_ptr<Lzl::MockDeviceListModel> list;
    std::unique_ptr<Lzl::DeviceManager> manager;
};

TEST_F(FactoryDeviceManagerTest, injectedDeviceIsReadByItsSyncManager)
{
    using Lzl::AbstractSyncManager;
    const struct
    {
        Lzk::DeviceSpecMini spec;
        const char *name;
    } cases[] = {
        {Lzk::DeviceSpecMini(Lzk::VendorId{1}, DeviceTypeId{132}), "Zpr Module"},
        {DAGlobalBin::Spec4A8C(), "Amp Two"},
        {Lzk::DeviceSpecMini(Lzk::VendorId{0x1D}, DeviceTypeId{273}, {1}), "Beam"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        MockDeviceFactory factory(s_repo);
        factory.setSpecMini(c.spec);
        factory.setName(QString::fromLatin1(c.name));
        std::unique_ptr<Lzk::MockDevice> built = factory.buildDevice(true);
        built->setAnswerDelay(0);
        Lzk::MockDevice *device = built.get();
        list->addDevice(std::move(built));

        const QSignalSpy found(manager.get(), &Lzl::DeviceManager::deviceFound);
        manager->injectDevice(device);
        ASSERT_EQ(found.size(), 1);
        AbstractSyncManager *syncer = manager->syncerForDevice(device);
        ASSERT_NE(syncer, nullptr);
        EXPECT_TRUE(syncer->isOnline());

        const auto inSync = [syncer](AbstractSyncManager::LinkCategory cat) {
            return syncer->currentLinkStateForCategory(cat) == AbstractSyncManager::InSync;
        };
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return inSync(AbstractSyncManager::DeviceDataLink)
                       && inSync(AbstractSyncManager::PresetListLink);
            },
            5000))
            << "device data "
            << syncer->currentLinkStateForCategory(AbstractSyncManager::DeviceDataLink)
            << ", preset list "
            << syncer->currentLinkStateForCategory(AbstractSyncManager::PresetListLink);
        EXPECT_EQ(syncer->deviceData().name(), QString::fromLatin1(c.name));
        EXPECT_EQ(syncer->uniqueId(), device->uniqueId());
    }
    EXPECT_EQ(list->names(),
              (QStringList{QStringLiteral("Zpr Module"),
                           QStringLiteral("Amp Two"),
                           QStringLiteral("Beam")}));
}

} // namespace
