#include <base/device/devicedata.h>
#include <base/device/tdevicedata.h>
#include <domain/deviceutils/devicetexts.h>

#include <gtest/gtest.h>

#include <QBitArray>
#include <QHostAddress>

#include <tests/base/devices/testdevices.h>
#include <tests/support/qstringprinter.h>

namespace {

Lzk::tDeviceData record(int type, quint8 diagnosticState, const QString &name, int vendor = 1)
{
    Lzk::tDeviceData r;
    r.deviceTypeId = quint16(type);
    r.diagnosticState = diagnosticState;
    r.vendorId = quint8(vendor);
    Lzk::DeviceData data(r);
    data.setName(name);
    return std::as_const(data).data().first();
}

std::unique_ptr<ZkTest::WireDevice> deviceWith(const QList<Lzk::tDeviceData> &records)
{
    auto device = std::make_unique<ZkTest::WireDevice>(nullptr, Lzk::ConnectionInfo(), 1);
    device->setDeviceData(Lzk::DeviceData(records));
    return device;
}

TEST(DeviceTexts, diagnosticMessagesFollowStateBitsInTheirOrder)
{
    const QString discovery = QStringLiteral("Device failed to discover other components.");
    const QString staticIp = QStringLiteral("Device has a static IP assigned that does not match "
                                            "the current subnet. Fix via Network Settings.");
    const QString names = QStringLiteral("Device name is inconsistent among components.");
    struct Case
    {
        const char *what;
        QList<Lzk::tDeviceData> records;
        QStringList expected;
    };
    const Case cases[] = {
        {"healthy", {record(130, 0, "A")}, {}},
        {"unexplained bits only in binary",
         {record(130, 0x82, "A")},
         {QStringLiteral("Device reports diagnostic state 0b10000010")}},
        {"explained bits without binary", {record(130, 0x41, "A")}, {discovery, staticIp}},
        {"every explained bit",
         {record(130, 0x7D, "A")},
         {discovery,
          QStringLiteral("The current preset on device is not appropriate for its type."),
          QStringLiteral("Device reports an inconsistent flash state."),
          QStringLiteral("Device is currently set to maintenance mode."),
          QStringLiteral("Device is in emergency mode."),
          staticIp}},
        {"names differ between components, binary last",
         {record(130, 0x03, "A"), record(130, 0, "B")},
         {discovery, names, QStringLiteral("Device reports diagnostic state 0b00000011")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto device = deviceWith(c.records);
        EXPECT_EQ(Lzl::diagnosticMsgs(device.get()).join(u'|'), c.expected.join(u'|'));
    }
    EXPECT_TRUE(Lzl::diagnosticMsgs(nullptr).isEmpty());
}

TEST(DeviceTexts, readOnlyPresetLibraryReportsMissingOrIncompleteVersion)
{
    const QString missing = QStringLiteral("Device does not report preset lib version");
    const QString incomplete = QStringLiteral("Preset Library on device is missing or incomplete");
    struct Case
    {
        int vendor;
        std::optional<quint8> version;
        QStringList expected;
    };
    // Only vendor 29's type 273 holds a read-only library.
    const Case cases[] = {
        {29, std::nullopt, {missing}},
        {29, 255, {incomplete}},
        {29, 7, {}},
        {1, std::nullopt, {}},
        {1, 255, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "vendor " << c.vendor << " version " << (c.version ? int(*c.version) : -1));
        const auto device = deviceWith({record(273, 0x20, "A", c.vendor)});
        const QStringList expected
            = QStringList{QStringLiteral("Device is in emergency mode.")} + c.expected;
        EXPECT_EQ(Lzl::diagnosticMsgs(device.get(), c.version).join(u'|'), expected.join(u'|'));
    }
    EXPECT_TRUE(Lzl::diagnosticMsgs(nullptr, std::nullopt).isEmpty());
}

TEST(DeviceTexts, connectionStringNamesOfflineVirtualOrTheAddress)
{
    ZkTest::WireDevice virtualDevice(nullptr, Lzk::ConnectionInfo(), 1);
    EXPECT_EQ(Lzl::connectionString(&virtualDevice), QStringLiteral("Virtual"));

    ZkTest::WireDevice networkDevice(
        nullptr, Lzk::ConnectionInfo(QHostAddress(QStringLiteral("127.0.0.7"))), 2);
    EXPECT_EQ(Lzl::connectionString(&networkDevice), QStringLiteral("127.0.0.7"));
    // One member offline is enough.
    QBitArray members(2, true);
    members.clearBit(1);
    networkDevice.setOnlineStatus(members);
    EXPECT_EQ(Lzl::connectionString(&networkDevice), QStringLiteral("Offline"));
    EXPECT_EQ(Lzl::connectionString(nullptr), QStringLiteral("Offline"));
}

TEST(DeviceTexts, safePresetNameKeepsWordCharactersParenthesesAndBlanks)
{
    struct Case
    {
        QString name;
        QString expected;
    };
    const Case cases[] = {
        {QStringLiteral("  Main L/R: loud  "), QStringLiteral("Main L_R_ loud")},
        {QStringLiteral("Sub (cardioid)_2"), QStringLiteral("Sub (cardioid)_2")},
        // Only ASCII letters count as word characters.
        {QStringLiteral("Bühne–Süd"), QStringLiteral("B_hne_S_d")},
        {QStringLiteral("    "), QStringLiteral("(unnamed)")},
        {QString(), QStringLiteral("(unnamed)")},
        {QStringLiteral("abcdefghijklmnopqrstuvwxyz"), QStringLiteral("abcdefghijklmnopqrstuv")},
        // A long name of unsafe characters is cut, never replaced.
        {QString(30, u'/'), QString(22, u'_')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(Lzl::makeSafePresetName(c.name), c.expected);
    }
}

} // namespace
