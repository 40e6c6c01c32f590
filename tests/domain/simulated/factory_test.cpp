#include <domain/simulated/mockdevicefactory.h>

#include <base/core/exception.h>
#include <base/device/modelinfo.h>
#include <base/devices/retrievedevicedatarequest.h>
#include <domain/firmware/firmwarerepositoryuniversal.h>
#include <domain/simulated/bsamockdevice.h>

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <tests/base/devices/requestoutcome.h>
#include <tests/domain/config/shippedrepotest.h>
#include <tests/support/exceptionmessage.h>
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
        {132, 3, {1, 2, 0, 0}},   // ZPR hardware without a file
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

} // namespace
