#include "testdevices.h"

#include <base/core/exception.h>
#include <base/devices/devicespecfunctions.h>
#include <base/devices/simplecommandrequest.h>
#include <base/devices/submitdevicedatarequest.h>
#include <base/presettree/treeitem.h>
#include <base/presettree/treeitemdescription.h>
#include <base/presettree/treeitemerror.h>

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

namespace {

using namespace Lzk;
using ZkTest::ScriptedMockDevice;
using ZkTest::WireDevice;

TEST(Device, technicalNameShowsIdsInHex)
{
    struct Case
    {
        quint32 uniqueId;
        quint16 type;
        quint32 firmware;
        QString expected;
    };
    const Case cases[] = {
        {0, 0, 0, QStringLiteral("\"Amp\" (uid=0x0, dti=0x0, fw=0.0.0.0)")},
        {0x1A2B, 0xB1, 0x02010304, QStringLiteral("\"Amp\" (uid=0x1a2b, dti=0xb1, fw=2.1.3.4)")},
    };
    for (const Case &c : cases) {
        WireDevice device(nullptr, ConnectionInfo(), c.uniqueId);
        tDeviceData record = ZkTest::makeRecord(QStringLiteral("Amp"), c.type);
        record.firmwareVersion = c.firmware;
        device.setDeviceData(DeviceData(record));
        EXPECT_EQ(device.technicalName(), c.expected);
    }
}

TEST(Device, onlineWhenEveryMemberIs)
{
    WireDevice device(nullptr, ConnectionInfo(), 1);
    device.setOnlineStatus(QBitArray());
    EXPECT_TRUE(device.isOnline());
    QBitArray oneOffline(3, true);
    oneOffline.clearBit(1);
    device.setOnlineStatus(oneOffline);
    EXPECT_FALSE(device.isOnline());
}

TEST(Device, compatibilityComparesTheWholeSpec)
{
    auto withModels = [](const QByteArray &ext) {
        auto device = std::make_unique<WireDevice>(nullptr, ConnectionInfo(), 1);
        device->setExtension(DeviceDataExtension({ext}));
        return device;
    };
    QByteArray model(50, '\0');
    model[0] = 4;
    model[1] = 50;
    model[26] = 7;
    const auto a = withModels(model);
    const auto b = withModels(model);
    EXPECT_TRUE(areDevicesCompatible(a.get(), b.get()));
    EXPECT_FALSE(areDevicesCompatible(a.get(), nullptr));
    EXPECT_FALSE(areDevicesCompatible(nullptr, nullptr));
    QByteArray other = model;
    other[26] = 8;
    const auto c = withModels(other);
    EXPECT_FALSE(areDevicesCompatible(a.get(), c.get()));
    EXPECT_TRUE(deviceSpecMini(static_cast<const Device *>(nullptr)).isUndefined());
    EXPECT_TRUE(componentModelIds(static_cast<const Device *>(nullptr)).isEmpty());
}

TEST(Device, illegalNameCreatesNoRequest)
{
    ScriptedMockDevice device;
    EXPECT_THROW(device.submitName(QString(40, QLatin1Char('x'))), IllegalDeviceName);
    QTest::qWait(20);
    EXPECT_TRUE(device.executed().isEmpty());
}

TEST(Device, recallWaitsLongerAndErasingControllersAnnouncesTheList)
{
    ScriptedMockDevice device;
    device.sendRecallRequest(PresetInfoList::Index{3, false, 0}, {});
    QSignalSpy listChange(&device, &Device::cusConListChangePossible);
    auto *erase
        = device.eraseFlashMemory(EraseFlashFlag::CustomControllers | EraseFlashFlag::LivePreset);
    QSignalSpy erased(erase, &AbstractRequest::finished);
    ASSERT_TRUE(erased.wait(2000));
    EXPECT_EQ(listChange.size(), 1);
    ASSERT_EQ(device.executed().size(), 2);
    EXPECT_EQ(device.executed().at(0).timeout_ms, Device::recallTimeoutMs);
    EXPECT_EQ(device.executed().at(1).timeout_ms, Device::eraseFlashTimeoutMs);
}

// component-spec-mini > vendor-id, device-type-id, model-id (1..4)
TEST(DeviceSpecMini, readAndWrittenOnThePresetItem)
{
    TreeItemDescription spec(
        QStringLiteral("Spec"), QStringLiteral("component-spec-mini"), QMetaType::Void);
    TreeItemDescription vendor(
        QStringLiteral("Vendor"), QStringLiteral("vendor-id"), QMetaType::Int);
    TreeItemDescription type(
        QStringLiteral("Type"), QStringLiteral("device-type-id"), QMetaType::Int);
    TreeItemDescription model(QStringLiteral("Model"), QStringLiteral("model-id"), QMetaType::Int);
    spec.addChildItem(&vendor, 1, 1);
    spec.addChildItem(&type, 1, 1);
    spec.addChildItem(&model, 1, 4);
    auto item = std::make_unique<TreeItem>(&spec, true, nullptr);

    EXPECT_TRUE(deviceSpecMiniFromItem(nullptr).isUndefined());
    const DeviceSpecMini written(VendorId(7), DeviceTypeId(176), {0x11, 0xFFFF, 3});
    setDeviceSpecMiniOnItem(written, *item);
    EXPECT_EQ(deviceSpecMiniFromItem(item.get()), written);

    // Values are cut to their wire widths when read.
    item->setChildData(u"vendor-id", 300);
    item->child(u"model-id", 0)->setData(0x12345);
    const DeviceSpecMini read = deviceSpecMiniFromItem(item.get());
    EXPECT_EQ(int(read.vendorId), 44);
    EXPECT_EQ(read.modelIds.first(), 0x2345);

    // Too many model ids: vendor and type are already written when the resize refuses.
    const DeviceSpecMini tooMany(VendorId(9), DeviceTypeId(177), {1, 2, 3, 4, 5});
    EXPECT_THROW(setDeviceSpecMiniOnItem(tooMany, *item), IllegalChildArraySizeError);
    EXPECT_EQ(deviceSpecMiniFromItem(item.get()).deviceTypeId, DeviceTypeId(177));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
