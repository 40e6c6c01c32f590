#include <base/device/devicespecmini.h>

#include <gtest/gtest.h>

#include <QHash>
#include <QVariant>

using namespace Lzk;

TEST(DeviceSpecMini, defaultIsUndefined)
{
    const DeviceSpecMini spec;
    EXPECT_TRUE(spec.isUndefined());
    EXPECT_EQ(spec.vendorId, VendorId{255});
    EXPECT_EQ(spec.deviceTypeId, DeviceTypeId{0});
    EXPECT_TRUE(spec.modelIds.isEmpty());
    EXPECT_EQ(spec.modelId(), noModelId);
    // Model ids do not matter for the test.
    EXPECT_TRUE(DeviceSpecMini(VendorId{255}, DeviceTypeId{0}, {3, 4}).isUndefined());
    EXPECT_FALSE(DeviceSpecMini(VendorId{0}, DeviceTypeId{0}).isUndefined());
}

TEST(DeviceSpecMini, fullModelIdTexts)
{
    struct Case
    {
        DeviceSpecMini spec;
        const char *full;
        QStringList all;
    };
    const Case cases[] = {
        {{VendorId{1}, DeviceTypeId{128}, {3}}, "0x01:0080:0003", {"0x01:0080:0003"}},
        {{VendorId{255}, DeviceTypeId{0}, {0xFFFF}}, "0xff:0000:ffff", {"0xff:0000:ffff"}},
        {{VendorId{4}, DeviceTypeId{176}, {}}, "0x??:????:????", {}},
        {{}, "0x??:????:????", {}},
        {{VendorId{29}, DeviceTypeId{273}, {5, 7}},
         "0x1d:0111:0000",
         {"0x1d:0111:0005", "0x1d:0111:0007"}},
        {{VendorId{2}, DeviceTypeId{0x12345}, {0xabc}}, "0x02:12345:0000", {"0x02:12345:0abc"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.full);
        EXPECT_EQ(c.spec.fullModelId(), QString::fromLatin1(c.full));
        EXPECT_EQ(c.spec.fullModelIds(), c.all);
    }
    EXPECT_EQ(buildFullModelId(VendorId{1}, DeviceTypeId{128}, 3),
              QStringLiteral("0x01:0080:0003"));
}

TEST(DeviceSpecMini, parseFullModelId)
{
    struct Case
    {
        const char *text;
        DeviceSpecMini expected;
    };
    const Case cases[] = {
        {"0x01:0080:0003", {VendorId{1}, DeviceTypeId{128}, {3}}},
        {"0x01:0080:000A", {VendorId{1}, DeviceTypeId{128}, {10}}},
        {"0xFF:FFFF:ffff", {VendorId{255}, DeviceTypeId{0xFFFF}, {0xFFFF}}},
        {"0x1d:0111:0000", {VendorId{29}, DeviceTypeId{273}, {0}}},
        {" 0x01:0080:0003", {}},
        {"0x01:0080:0003 ", {}},
        {"0x01:0080:0003\n", {}},
        {"0x1:0080:0003", {}},
        {"0x01:80:0003", {}},
        {"0X01:0080:0003", {}},
        {"0x??:????:????", {}},
        {"0x0g:0080:0003", {}},
        {"", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DeviceSpecMini::fromFullModelId(QString::fromLatin1(c.text)), c.expected);
    }
}

TEST(DeviceSpecMini, fullModelIdRoundTrip)
{
    for (int type = 0; type < 256; type += 17) {
        for (const quint16 model : {quint16(0), quint16(1), quint16(0x7fff), noModelId}) {
            const DeviceSpecMini spec(VendorId(type ^ 0x5a), DeviceTypeId{type}, {model});
            SCOPED_TRACE(spec.fullModelId().toStdString());
            EXPECT_EQ(DeviceSpecMini::fromFullModelId(spec.fullModelId()), spec);
        }
    }
}

TEST(DeviceSpecMini, equalityAndHash)
{
    const DeviceSpecMini a(VendorId{4}, DeviceTypeId{176}, {1});
    const DeviceSpecMini sameAsA(VendorId{4}, DeviceTypeId{176}, {1});
    EXPECT_EQ(a, sameAsA);
    EXPECT_EQ(qHash(a), qHash(sameAsA));
    EXPECT_NE(a, DeviceSpecMini(VendorId{4}, DeviceTypeId{176}, {1, 1}));
    EXPECT_NE(a, DeviceSpecMini(VendorId{4}, DeviceTypeId{176}));
    EXPECT_NE(a, DeviceSpecMini(VendorId{5}, DeviceTypeId{176}, {1}));
    EXPECT_NE(a, DeviceSpecMini(VendorId{4}, DeviceTypeId{177}, {1}));

    QHash<DeviceSpecMini, int> table;
    table.insert(a, 1);
    table.insert(DeviceSpecMini(VendorId{4}, DeviceTypeId{176}, {1, 1}), 2);
    EXPECT_EQ(table.value(sameAsA), 1);
    EXPECT_EQ(table.size(), 2);

    // Travels in a QVariant and compares there.
    EXPECT_EQ(QVariant::fromValue(a), QVariant::fromValue(sameAsA));
    EXPECT_NE(QVariant::fromValue(a), QVariant::fromValue(DeviceSpecMini()));
}

TEST(DeviceSpecMini, variantMapForm)
{
    const DeviceSpecMini spec(VendorId{29}, DeviceTypeId{273}, {5, 7});
    const QVariantMap map = spec.toVariantMap();
    EXPECT_EQ(map.value("vendorId"), QVariant(29));
    EXPECT_EQ(map.value("deviceTypeId"), QVariant(273));
    EXPECT_EQ(map.value("modelIds").value<QList<quint16>>(), (QList<quint16>{5, 7}));
    EXPECT_EQ(DeviceSpecMini::fromVariantMap(map), spec);

    // What the dashboard passes in: plain numbers, kept to their low byte and 16 bits.
    const QVariantMap fromScript{
        {"vendorId", 0x104}, {"deviceTypeId", 12}, {"modelIds", QVariantList{0x10002, "3", "x"}}};
    EXPECT_EQ(DeviceSpecMini::fromVariantMap(fromScript),
              DeviceSpecMini(VendorId{4}, DeviceTypeId{12}, {2, 3, 0}));

    const DeviceSpecMini empty = DeviceSpecMini::fromVariantMap({});
    EXPECT_EQ(empty, DeviceSpecMini(VendorId{0}, DeviceTypeId{0}));
    EXPECT_FALSE(empty.isUndefined());
}
