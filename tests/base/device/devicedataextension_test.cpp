#include <base/core/exception.h>
#include <base/device/devicedata.h>
#include <base/device/devicedataextension.h>
#include <base/device/modelinfo.h>

#include <gtest/gtest.h>

using namespace Lzk;

namespace {

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (const int v : values)
        b.append(static_cast<char>(v));
    return b;
}

// A model-information record, possibly with a length byte that lies.
QByteArray modelInfo(const QByteArray &name, quint16 id, int lengthByte = 50)
{
    QByteArray r(50, '\0');
    r[0] = 4;
    r[1] = static_cast<char>(lengthByte);
    r.replace(2, qMin<qsizetype>(name.size(), 24), name.first(qMin<qsizetype>(name.size(), 24)));
    r[26] = static_cast<char>(id & 0xFF);
    r[27] = static_cast<char>(id >> 8);
    return r;
}

const QByteArray inputSelect = bytes({1, 4, 7, 0});

} // namespace

TEST(DeviceDataExtension, recordScan)
{
    const QByteArray block = inputSelect + modelInfo("Box", 3);
    EXPECT_EQ(DeviceDataExtension::findRecord(block, 1), 0);
    EXPECT_EQ(DeviceDataExtension::findRecord(block, 4), 4);
    EXPECT_FALSE(DeviceDataExtension::findRecord(block, 5).has_value());

    struct Case
    {
        const char *what;
        QByteArray block;
        quint8 type;
        bool found;
    };
    const Case cases[] = {
        {"empty block", {}, 1, false},
        {"shorter than 3 bytes", bytes({1, 2}), 1, false},
        {"length 0 hides what follows", bytes({9, 0}) + inputSelect, 1, false},
        {"wanted record of length 0", bytes({1, 0, 0, 0}), 1, false},
        {"record runs past the block", bytes({1, 4, 7}), 1, false},
        {"other record runs past the block", bytes({2, 200, 0, 0}) + inputSelect, 1, false},
        {"type after a jump", bytes({9, 3, 0}) + inputSelect, 1, true},
        {"last record exactly at the end", bytes({9, 3, 0}) + bytes({6, 3, 1}), 6, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DeviceDataExtension::findRecord(c.block, c.type).has_value(), c.found);
    }
}

TEST(DeviceDataExtension, readRecordCopiesWithinBounds)
{
    // A record longer than the known length: only the known length is copied.
    QByteArray oversized = modelInfo("Long", 0x0102, 60) + QByteArray(10, 'x');
    std::optional<QByteArray> r = DeviceDataExtension::readRecord(oversized, 4, 50);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->size(), 50);
    EXPECT_EQ(r->at(27), 0x01);

    // A record shorter than the known length: the rest of the buffer stays zero.
    r = DeviceDataExtension::readRecord(bytes({4, 28, 'A', 'B'}) + QByteArray(24, '\0'), 4, 50);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->mid(28), QByteArray(22, '\0'));

    // Repeated records: the last complete one wins, a trailing cut one is ignored.
    const QByteArray twice
        = modelInfo("First", 1) + modelInfo("Second", 2) + modelInfo("Cut", 3).first(30);
    r = DeviceDataExtension::readRecord(twice, 4, 50);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(modelNameFromRecord(*r), QStringLiteral("Second"));
}

TEST(DeviceDataExtension, componentData)
{
    const DeviceDataExtension ext({inputSelect, modelInfo("B", 2)});
    EXPECT_EQ(ext.componentData(1).blocks(), QList<QByteArray>{modelInfo("B", 2)});
    EXPECT_TRUE(ext.componentData(2).blocks().isEmpty());
    EXPECT_TRUE(ext.componentData(-1).blocks().isEmpty());
}

TEST(DeviceDataExtension, replaceModelInfo)
{
    const QByteArray block = inputSelect + modelInfo("Old", 1) + bytes({6, 8, 1, 2, 3, 4, 5, 6});
    const DeviceDataExtension original({inputSelect, block});
    DeviceDataExtension ext = original;
    DeviceDataExtension::replaceModelInfo(ext, modelInfo("New", 2), 1);
    EXPECT_EQ(ext.blocks().at(1),
              inputSelect + modelInfo("New", 2) + bytes({6, 8, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(ext.blocks().at(0), inputSelect);
    // The copy taken before keeps its bytes.
    EXPECT_EQ(original.blocks().at(1), block);
    EXPECT_EQ(modelName(ext, 1), QStringLiteral("New"));
}

TEST(DeviceDataExtension, replaceFailures)
{
    struct Case
    {
        const char *what;
        QList<QByteArray> blocks;
        QByteArray record;
        qsizetype component;
        const char *reason;
    };
    const QByteArray good = modelInfo("New", 2);
    const Case cases[] = {
        {"no type-4 record", {inputSelect}, good, 0, "not available"},
        {"block too short", {bytes({4, 50})}, good, 0, "not available"},
        {"component out of range", {modelInfo("A", 1)}, good, 1, "not available"},
        {"negative component", {modelInfo("A", 1)}, good, -1, "not available"},
        {"length 48", {modelInfo("A", 1, 48)}, good, 0, "size mismatch"},
        {"new record of the wrong size", {modelInfo("A", 1)}, good.first(49), 0, "size mismatch"},
        {"block ends inside the record",
         {modelInfo("A", 1).first(40)},
         good,
         0,
         "current value incomplete"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        DeviceDataExtension ext(c.blocks);
        try {
            DeviceDataExtension::replaceModelInfo(ext, c.record, c.component);
            ADD_FAILURE() << "no exception";
        } catch (const ExtensionReplaceFailed &e) {
            EXPECT_EQ(e.message(),
                      QStringLiteral("Failed to replace extension: %1.").arg(c.reason));
        }
        EXPECT_EQ(ext.blocks(), c.blocks);
    }
}

TEST(DeviceDataExtension, replaceOtherRecordTypes)
{
    QByteArray resource(66, '\0');
    resource[0] = 5;
    resource[1] = 66;
    QByteArray pilot(18, '\0');
    pilot[0] = 13;
    pilot[1] = 18;
    DeviceDataExtension ext({resource + pilot});
    QByteArray newResource = resource;
    newResource[2] = 0x0F;
    QByteArray newPilot = pilot;
    newPilot[17] = 0x22;
    DeviceDataExtension::replaceResourceState(ext, newResource, 0);
    DeviceDataExtension::replacePilotTone(ext, newPilot, 0);
    EXPECT_EQ(ext.blocks().at(0), newResource + newPilot);
    EXPECT_THROW(DeviceDataExtension::replaceInputSelectPlus(ext, QByteArray(66, '\0'), 0),
                 ExtensionReplaceFailed);
}

TEST(ModelInfo, idsAndNamesPerComponent)
{
    const DeviceDataExtension ext({inputSelect + modelInfo("Box", 0x0a03),
                                   inputSelect,
                                   modelInfo("Box", 7).first(45),
                                   modelInfo("Tiny", 9, 20) + QByteArray(30, '\0')});
    EXPECT_EQ(modelId(ext, 0), 0x0a03);
    EXPECT_EQ(modelName(ext, 0), QStringLiteral("Box"));
    EXPECT_EQ(modelId(ext, 1), noModelId);
    EXPECT_TRUE(modelName(ext, 1).isNull());
    // Claims 50 bytes but the block ends earlier.
    EXPECT_EQ(modelId(ext, 2), noModelId);
    EXPECT_TRUE(modelName(ext, 2).isNull());
    // Shorter than 28 bytes: the id field was not sent.
    EXPECT_EQ(modelId(ext, 3), 0);
    EXPECT_EQ(modelName(ext, 3), QStringLiteral("Tiny"));
    EXPECT_EQ(modelId(ext, 4), noModelId);
    EXPECT_TRUE(modelName(ext, -1).isNull());
}

TEST(ModelInfo, oneNameForTheDevice)
{
    const QByteArray box = modelInfo("Box", 1);
    EXPECT_EQ(modelNameMulti(DeviceDataExtension({box, box, box})), QStringLiteral("Box (x3)"));
    EXPECT_EQ(modelNameMulti(DeviceDataExtension({box})), QStringLiteral("Box"));

    const QString differing = modelNameMulti(DeviceDataExtension({box, modelInfo("box", 1)}));
    EXPECT_TRUE(differing.isEmpty());
    EXPECT_FALSE(differing.isNull());

    EXPECT_TRUE(modelNameMulti(DeviceDataExtension({inputSelect})).isNull());
}

TEST(ModelInfo, deviceSpecOfSingleAndSystemDevices)
{
    tDeviceData record;
    record.deviceTypeId = 176;
    record.vendorId = 4;
    const DeviceDataExtension one({modelInfo("Amp", 1)});
    EXPECT_EQ(deviceSpecMini(DeviceData(record), one),
              DeviceSpecMini(VendorId{4}, DeviceTypeId{176}, {1}));
    // Single devices do not check the claimed count.
    EXPECT_EQ(
        componentModelIds(DeviceData(record), DeviceDataExtension({inputSelect, inputSelect})),
        (QList<quint16>{noModelId, noModelId}));

    record.deviceTypeId = 273;
    record.nComponentsClaimed = 3;
    const DeviceDataExtension two({modelInfo("A", 5), modelInfo("B", 7)});
    const DeviceSpecMini incomplete = deviceSpecMini(DeviceData(record), two);
    EXPECT_TRUE(incomplete.modelIds.isEmpty());
    EXPECT_EQ(incomplete.fullModelId(), QStringLiteral("0x??:????:????"));

    record.nComponentsClaimed = 2;
    const DeviceSpecMini complete = deviceSpecMini(DeviceData(record), two);
    EXPECT_EQ(complete.modelIds, (QList<quint16>{5, 7}));
    EXPECT_EQ(complete.fullModelId(), QStringLiteral("0x04:0111:0000"));
}
