#include <base/devices/mockdevice.h>
#include <domain/simulated/mockdevicelistmodel.h>

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QPointer>
#include <QStringListModel>

#include <tests/base/devices/testdevices.h>
#include <tests/support/logcapture.h>

namespace {

using Lzl::MockDeviceListModel;

std::unique_ptr<ZkTest::ScriptedMockDevice> namedDevice(const QString &name)
{
    return std::make_unique<ZkTest::ScriptedMockDevice>(
        Lzk::DeviceData(ZkTest::makeRecord(name, 132)));
}

TEST(MockDeviceListModel, emptyModelHasNoRowsAndNoNames)
{
    const MockDeviceListModel model;
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_TRUE(model.names().isEmpty());
}

TEST(MockDeviceListModel, rowsShowDeviceNamesInCreationOrderAndPassTheModelTester)
{
    ZkTest::LogCapture capture;
    MockDeviceListModel model;
    const QAbstractItemModelTester tester(&model,
                                          QAbstractItemModelTester::FailureReportingMode::Warning);

    auto first = namedDevice(QStringLiteral("Left"));
    auto second = namedDevice(QStringLiteral("Right"));
    Lzk::MockDevice *secondRaw = second.get();
    model.addDevice(std::move(first));
    model.addDevice(std::move(second));

    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.data(model.index(1)).toString(), QStringLiteral("Right"));
    EXPECT_EQ(model.deviceForRow(1), secondRaw);
    EXPECT_FALSE(model.data(model.index(1), Qt::ToolTipRole).isValid());
    EXPECT_FALSE(model.data(model.index(1), Qt::UserRole).isValid());
    EXPECT_EQ(model.names(), (QStringList{QStringLiteral("Left"), QStringLiteral("Right")}));
    EXPECT_TRUE(capture.warnings().isEmpty()) << capture.warnings().join('\n').toStdString();
}

TEST(MockDeviceListModel, rowOutsideTheListGivesNothingAndWarns)
{
    MockDeviceListModel model;
    model.addDevice(namedDevice(QStringLiteral("Only")));
    QStringListModel other({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});

    ZkTest::LogCapture capture;
    EXPECT_EQ(model.deviceForRow(-1), nullptr);
    EXPECT_EQ(model.deviceForRow(1), nullptr);
    // An index of another model reaches past the last row.
    EXPECT_FALSE(model.data(other.index(2)).isValid());
    EXPECT_EQ(capture.warnings().size(), 3) << capture.warnings().join('\n').toStdString();
    EXPECT_EQ(model.deviceForRow(0)->name(), QStringLiteral("Only"));
}

TEST(MockDeviceListModel, deletesItsDevicesNewestFirst)
{
    auto model = std::make_unique<MockDeviceListModel>();
    QStringList destroyed;
    for (const QString &name : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}) {
        auto device = namedDevice(name);
        QObject::connect(
            device.get(), &QObject::destroyed, [&destroyed, name] { destroyed.append(name); });
        model->addDevice(std::move(device));
    }
    const QPointer<Lzk::MockDevice> kept = model->deviceForRow(0);
    model.reset();
    EXPECT_TRUE(kept.isNull());
    EXPECT_EQ(destroyed,
              (QStringList{QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("A")}));
}

} // namespace
