#include <base/core/exception.h>
#include <base/device/devicedata.h>
#include <base/device/range.h>

#include <gtest/gtest.h>

#include <QMetaProperty>

using namespace Lzk;

namespace {

// A record in wire form, every field with a value that shows its offset and byte order.
QByteArray wireRecord()
{
    QByteArray b(tDeviceData::size, '\0');
    const auto put = [&b](int offset, std::initializer_list<int> bytes) {
        for (const int v : bytes)
            b[offset++] = static_cast<char>(v);
    };
    put(0, {0x11, 0x01});              // device type 0x0111
    put(2, {24, 7});                   // prefix length, diagnostic state
    put(4, {0x04, 0x03, 0x02, 0x01});  // firmware 1.2.3.4
    put(8, {0x34, 0x12});              // serial
    put(10, {0x06, 0x00});             // generic flags
    put(12, {0x01, 0x80});             // meta flags
    put(14, {0x01, 0x01, 0xA8, 0xC0}); // gateway 192.168.1.1
    put(18, {0x14, 0x01, 0xA8, 0xC0}); // ip 192.168.1.20
    put(22, {0xEF, 0xBE, 0xAD, 0xDE}); // hardware features
    put(26, {3, 2, 5});                // startup preset, components, variant
    put(29, {0xAA, 0xBB, 0xCC, 0xDD}); // not interpreted
    b.replace(33, 10, "Stage Left");
    put(65, {4, 0xEE, 0xFF}); // vendor, not interpreted
    return b;
}

tDeviceData recordNamed(const QByteArray &name)
{
    tDeviceData r;
    std::copy(name.cbegin(), name.cend(), r.name.begin());
    return r;
}

} // namespace

TEST(DeviceData, readsTheWireLayoutFieldByField)
{
    const std::optional<DeviceData> parsed = DeviceData::fromBytes(wireRecord());
    ASSERT_TRUE(parsed.has_value());
    const DeviceData &d = *parsed;
    EXPECT_TRUE(d.isValid());
    EXPECT_EQ(d.componentCount(), 1);
    EXPECT_EQ(d.typeId(), DeviceTypeId{0x0111});
    EXPECT_EQ(d.subnetPrefixLength(), 24);
    EXPECT_EQ(d.diagnosticState(), 7);
    EXPECT_EQ(d.firmwareVersion(), FirmwareVersionNumber(1, 2, 3, 4));
    EXPECT_EQ(d.serial(), 0x1234);
    EXPECT_EQ(d.genericFlags(), 0x0006);
    EXPECT_EQ(d.metaFlags(), 0x8001);
    EXPECT_EQ(d.gateway(), QHostAddress(QStringLiteral("192.168.1.1")));
    EXPECT_EQ(d.ip(), QHostAddress(QStringLiteral("192.168.1.20")));
    EXPECT_EQ(d.hardwareFeatures(), 0xDEADBEEFU);
    EXPECT_EQ(d.startupPreset(), 3);
    EXPECT_EQ(d.nComponentsClaimed(), 2);
    EXPECT_EQ(d.firmwareVariant(), 5);
    EXPECT_EQ(d.name(), QStringLiteral("Stage Left"));
    EXPECT_EQ(d.vendorId(), VendorId{4});
    // The uninterpreted bytes go back out unchanged.
    EXPECT_EQ(d.toBytes(), wireRecord());
}

TEST(DeviceData, onlyWholeRecordsParse)
{
    const QByteArray one = wireRecord();
    struct Case
    {
        const char *what;
        QByteArray bytes;
        qsizetype components; // -1: rejected
    };
    const Case cases[] = {
        {"one record", one, 1},
        {"three records", one + one + one, 3},
        {"empty", QByteArray(), -1},
        {"truncated", one.first(67), -1},
        {"oversized", one + '\0', -1},
        {"second record truncated", one + one.first(10), -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<DeviceData> d = DeviceData::fromBytes(c.bytes);
        ASSERT_EQ(d.has_value(), c.components >= 0);
        if (d) {
            EXPECT_EQ(d->componentCount(), c.components);
        }
    }
    EXPECT_FALSE(tDeviceData::fromBytes(one.first(67)).has_value());
    EXPECT_FALSE(tDeviceData::fromBytes(one + one).has_value());
}

TEST(DeviceData, defaultValueIsInvalidAndHarmless)
{
    DeviceData d;
    EXPECT_FALSE(d.isValid());
    EXPECT_EQ(d.serial(), 0);
    EXPECT_EQ(d.name(), QString());
    d.setSerial(5);
    d.setName(QStringLiteral("x"));
    EXPECT_FALSE(d.isValid());
    EXPECT_TRUE(d.isConsistent());
    EXPECT_FALSE(d.componentData(0).isValid());
    EXPECT_FALSE(DeviceData(tDeviceData{}).componentData(1).isValid());
    EXPECT_FALSE(DeviceData(tDeviceData{}).componentData(-1).isValid());

    // Raw access on a non-const value reads zeros and never adds a record; writes go nowhere.
    EXPECT_EQ(d.data().serial, 0);
    d.data().serial = 9;
    EXPECT_EQ(d.data().serial, 0);
    EXPECT_FALSE(d.isValid());
    EXPECT_EQ(d.componentCount(), 0);
    EXPECT_EQ(d.toBytes(), QByteArray());
}

TEST(DeviceData, setNameRules)
{
    struct Case
    {
        QString name;
        bool accepted;
    };
    const Case cases[] = {
        {QString(31, QLatin1Char('a')), true},
        {QString::fromUtf8("Bühne \u00ff"), true},
        {QString(32, QLatin1Char('a')), false},
        {QString(), false},
        {QString::fromUtf8("Stage \u20ac"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        DeviceData d(recordNamed("old"));
        if (c.accepted) {
            d.setName(c.name);
            EXPECT_EQ(d.name(), c.name);
            EXPECT_EQ(d.data().name.back(), '\0');
        } else {
            try {
                d.setName(c.name);
                ADD_FAILURE() << "no exception";
            } catch (const IllegalDeviceName &e) {
                EXPECT_EQ(e.message(), QStringLiteral("Illegal device name \"%1\".").arg(c.name));
            }
            EXPECT_EQ(d.name(), QStringLiteral("old"));
        }
    }
}

TEST(DeviceData, shortNameClearsTheRestOfTheField)
{
    DeviceData d(recordNamed("A long previous device name"));
    d.setName(QStringLiteral("Sub"));
    EXPECT_EQ(d.name(), QStringLiteral("Sub"));
    EXPECT_TRUE(std::all_of(
        d.data().name.begin() + 3, d.data().name.end(), [](char c) { return c == '\0'; }));
}

TEST(DeviceData, fullWidthNameFromDeviceReadsInFull)
{
    const DeviceData d(recordNamed(QByteArray(32, 'N')));
    EXPECT_EQ(d.name(), QString(32, QLatin1Char('N')));
}

TEST(DeviceData, validateNameStates)
{
    EXPECT_EQ(validateName(QString(), 24), QValidator::Intermediate);
    EXPECT_EQ(validateName(QString(23, QLatin1Char('x')), 24), QValidator::Acceptable);
    EXPECT_EQ(validateName(QString(24, QLatin1Char('x')), 24), QValidator::Invalid);
    EXPECT_EQ(validateName(QString::fromUtf8("\u03a9"), 24), QValidator::Invalid);
    EXPECT_EQ(DeviceData::validateName(QString(31, QLatin1Char('x'))), QValidator::Acceptable);
}

TEST(DeviceData, equalityIgnoresGatewayWithoutAddressAndDiagnostics)
{
    tDeviceData a = recordNamed("x");
    tDeviceData b = a;
    b.gateway = 0x0A000001;
    b.subnetPrefixLength = 8;
    b.diagnosticState = 3;
    b.reserved1[0] = 1;
    EXPECT_EQ(a, b);

    a.ip = b.ip = 0x0A000002;
    EXPECT_NE(a, b);

    // Names compare as terminated text: bytes behind the terminator do not count.
    tDeviceData c = recordNamed("x");
    c.name[5] = 'z';
    EXPECT_EQ(recordNamed("x"), c);
    EXPECT_NE(recordNamed("x"), recordNamed("y"));
}

TEST(DeviceData, flagSetters)
{
    DeviceData d{tDeviceData{}};
    d.setGenericFlag(17, true);
    EXPECT_EQ(d.genericFlags(), 0);
    d.setGenericFlag(33, true);
    EXPECT_EQ(d.genericFlags(), 0x0002);
    d.setGenericFlag(1, false);
    EXPECT_EQ(d.genericFlags(), 0);

    d.setFeature(33, true);
    EXPECT_EQ(d.hardwareFeatures(), 0x2U);
    d.setFeature(31, true);
    EXPECT_EQ(d.hardwareFeatures(), 0x80000002U);
    d.setFeature(1, false);
    EXPECT_EQ(d.hardwareFeatures(), 0x80000000U);
}

TEST(DeviceData, addressSetters)
{
    DeviceData d{tDeviceData{}};
    d.setIp(QHostAddress(QStringLiteral("10.1.2.3")));
    EXPECT_EQ(d.data().ip, 0x0A010203U);
    EXPECT_EQ(d.ip().toString(), QStringLiteral("10.1.2.3"));
    d.setGateway(QHostAddress(QStringLiteral("10.1.2.254")));
    EXPECT_EQ(d.data().gateway, 0x0A0102FEU);
    d.setIp(QHostAddress(QStringLiteral("fe80::1")));
    EXPECT_EQ(d.data().ip, 0U);
}

TEST(DeviceData, settersWriteTheFirstRecordAndDetach)
{
    const DeviceData original(QList<tDeviceData>{recordNamed("a"), recordNamed("a")});
    DeviceData copy = original;
    copy.setSerial(77);
    copy.setVendorId(VendorId{9});
    copy.setStartupPreset(4);
    copy.setSubnetPrefixLength(16);
    EXPECT_EQ(std::as_const(copy).data().at(0).serial, 77);
    EXPECT_EQ(std::as_const(copy).data().at(1).serial, 0);
    EXPECT_EQ(std::as_const(copy).data().at(0).vendorId, 9);
    EXPECT_EQ(original.serial(), 0);
    EXPECT_EQ(original.vendorId(), VendorId{0});
    EXPECT_EQ(copy.componentData(1).serial(), 0);
    EXPECT_EQ(copy.componentData(0).serial(), 77);
}

TEST(DeviceData, consistencyAcrossComponents)
{
    tDeviceData r = recordNamed("Left");
    r.genericFlags = 0x0001;
    tDeviceData flags3 = r;
    flags3.genericFlags = 0x0003;
    const DeviceData threeFlags(QList<tDeviceData>{r, r, flags3});
    const DeviceDataConsistencyState state = threeFlags.consistencyState();
    EXPECT_EQ(state.inconsistentGenericFlags, 0x0002);
    EXPECT_TRUE(state.namesConsistent);
    EXPECT_TRUE(state.startupPresetConsistent);
    EXPECT_FALSE(state.isFlagConsistent(1));
    EXPECT_TRUE(state.isFlagConsistent(0));
    EXPECT_FALSE(threeFlags.isConsistent());

    tDeviceData renamed = recordNamed("Right");
    renamed.genericFlags = 0x0001;
    tDeviceData otherPreset = r;
    otherPreset.startupPreset = 2;
    otherPreset.firmwareVersion = 0x01000000;
    const DeviceData mixed(QList<tDeviceData>{r, renamed, otherPreset});
    EXPECT_EQ(mixed.consistencyState(), (DeviceDataConsistencyState{false, 0, false}));
    EXPECT_FALSE(mixed.isFirmwareConsistent());

    const DeviceData same(QList<tDeviceData>{r, r});
    EXPECT_TRUE(same.isConsistent());
    EXPECT_TRUE(same.isFirmwareConsistent());
    EXPECT_TRUE(DeviceData(flags3).isConsistent());
}

TEST(DeviceData, dashboardValueType)
{
    const QMetaObject &meta = DeviceData::staticMetaObject;
    const int element = meta.indexOfClassInfo("QML.Element");
    ASSERT_GE(element, 0);
    EXPECT_STREQ(meta.classInfo(element).value(), "deviceData");
    const int reason = meta.indexOfClassInfo("QML.UncreatableReason");
    ASSERT_GE(reason, 0);
    EXPECT_STREQ(meta.classInfo(reason).value(), "Value types cannot be created.");

    DeviceData d(recordNamed("Main"));
    d.data().firmwareVariant = 3;
    const auto property
        = [&meta](const char *name) { return meta.property(meta.indexOfProperty(name)); };
    EXPECT_EQ(property("name").readOnGadget(&d).toString(), QStringLiteral("Main"));
    EXPECT_EQ(property("firmwareVariant").readOnGadget(&d).toInt(), 3);
    EXPECT_TRUE(property("isValid").readOnGadget(&d).toBool());
    EXPECT_FALSE(property("isValid").isWritable());
    EXPECT_FALSE(property("firmwareVariant").isWritable());

    EXPECT_TRUE(property("serial").writeOnGadget(&d, QVariant::fromValue(quint16(42))));
    EXPECT_EQ(d.serial(), 42);
    EXPECT_TRUE(property("ip").writeOnGadget(&d, QVariant::fromValue(QHostAddress(0x0A000001))));
    EXPECT_EQ(d.data().ip, 0x0A000001U);

    // A script writing an illegal name must not throw into the engine; the name stays.
    property("name").writeOnGadget(&d, QString(40, QLatin1Char('x')));
    EXPECT_EQ(d.name(), QStringLiteral("Main"));
    property("name").writeOnGadget(&d, QStringLiteral("Fill"));
    EXPECT_EQ(d.name(), QStringLiteral("Fill"));

    EXPECT_EQ(QVariant::fromValue(d), QVariant::fromValue(d));
}

TEST(Range, text)
{
    EXPECT_EQ((Range{0, 5, 10}.toString()), QStringLiteral("Range( a: [0, 10), b: [5, 15))"));
    EXPECT_EQ((Range{-3, 7, 0}.toString()), QStringLiteral("Range( a: [-3, -3), b: [7, 7))"));
}
