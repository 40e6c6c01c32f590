#include <base/core/exception.h>
#include <base/device/devicedata.h>
#include <base/device/devicedataextension.h>
#include <domain/notifications/devicenotificationprocuniversal.h>
#include <domain/notifications/extensionreplacers.h>

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <cstring>
#include <tests/support/logcapture.h>

namespace {

using namespace Lzk;
using Lzl::DeviceNotificationProcUniversal;

constexpr quint16 amp2Type = 176; // always sends sane notifications
constexpr quint16 oldZprType = 130;

QByteArray recordOf(quint8 type, int length, quint8 fill = 0)
{
    QByteArray record(length, char(fill));
    record[0] = char(type);
    record[1] = char(length);
    return record;
}

tDeviceData deviceRecord(const char *name, quint16 type = amp2Type, quint32 firmware = 0x01000000)
{
    tDeviceData record;
    record.deviceTypeId = type;
    record.firmwareVersion = firmware;
    std::memcpy(record.name.data(), name, std::strlen(name));
    return record;
}

// The cached extension of a device with every record the processor writes.
QByteArray cachedBlock()
{
    return recordOf(1, 4) + recordOf(3, 6) + recordOf(4, 50) + recordOf(5, 66) + recordOf(10, 14);
}

QByteArray onlyExtension(const QByteArray &records)
{
    return QByteArray::fromHex("0100") + records;
}

QByteArray withRecord(const tDeviceData &record, const QByteArray &records, quint8 flags = 0)
{
    QByteArray message(2, '\0');
    message[0] = char(flags);
    return message + record.toBytes() + records;
}

// Types and lengths of the records in order: what the walk over the cache depends on.
QList<std::pair<int, int>> layout(const QByteArray &block)
{
    QList<std::pair<int, int>> result;
    for (qsizetype pos = 0; pos < block.size() - 2;) {
        const int length = quint8(block.at(pos + 1));
        if (length == 0)
            break;
        result.append({quint8(block.at(pos)), length});
        pos += length;
    }
    return result;
}

class Notification : public ::testing::Test
{
protected:
    bool apply(const QByteArray &message)
    {
        return processor.applyDeviceDataNotification(message, data, extension);
    }

    DeviceNotificationProcUniversal processor;
    DeviceData data{deviceRecord("Cached")};
    DeviceDataExtension extension{{cachedBlock()}};
};

TEST_F(Notification, flagsDecideWhatIsRead)
{
    const DeviceData before = data;
    const DeviceDataExtension beforeExt = extension;
    EXPECT_TRUE(apply(onlyExtension({})));
    EXPECT_EQ(data, before);
    EXPECT_EQ(extension, beforeExt);

    EXPECT_FALSE(apply(withRecord(deviceRecord("Other"), {}, 0x02)));
    EXPECT_EQ(data, before);

    EXPECT_TRUE(apply(withRecord(deviceRecord("Renamed"), {}, 0x80)));
    EXPECT_EQ(data.name(), QStringLiteral("Renamed"));
}

TEST_F(Notification, recordReplacesEveryComponent)
{
    data = DeviceData(QList<tDeviceData>{deviceRecord("A"), deviceRecord("B"), deviceRecord("C")});
    EXPECT_TRUE(apply(withRecord(deviceRecord("One"), {})));
    EXPECT_EQ(data.componentCount(), 1);
    EXPECT_EQ(data.name(), QStringLiteral("One"));
}

TEST_F(Notification, recordsPatchTheCacheFieldByField)
{
    QByteArray input = recordOf(1, 4);
    input[2] = 3;
    QByteArray gain = recordOf(3, 6);
    gain[2] = char(0x34);
    gain[3] = char(0x12);
    gain[4] = 1;
    QByteArray identity = recordOf(2, 18);
    identity[2] = char(0x05); // hardware features
    identity[6] = char(177);  // device type
    identity[8] = char(0x39); // serial 0x3039
    identity[9] = char(0x30);
    identity[10] = char(0x42); // vendor
    QByteArray model = recordOf(4, 50);
    model.replace(2, 4, "ZX-9");
    model[26] = 9;

    EXPECT_TRUE(apply(onlyExtension(input + gain + identity + model)));
    const QByteArray block = extension.blocks().first();
    EXPECT_EQ(block.mid(0, 4), input);
    EXPECT_EQ(block.mid(4, 6), gain);
    EXPECT_EQ(block.mid(10, 50), model);
    EXPECT_EQ(int(data.typeId()), 177);
    EXPECT_EQ(data.serial(), 0x3039);
    EXPECT_EQ(data.hardwareFeatures(), 5u);
    EXPECT_EQ(int(data.vendorId()), 0x42);
    EXPECT_EQ(data.name(), QStringLiteral("Cached"));
    EXPECT_EQ(layout(block), layout(cachedBlock())); // no identity record added
}

TEST_F(Notification, lockingFlagsChangeOnlyWhatTheyName)
{
    struct Case
    {
        quint8 flags;
        bool password;
        bool locked;
    };
    const Case cases[]
        = {{0x05, true, false}, {0x0A, false, true}, {0x01, false, false}, {0x0C, false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flags);
        data = DeviceData(deviceRecord("Cached"));
        QByteArray locking = recordOf(10, 14);
        locking[2] = char(c.flags);
        EXPECT_TRUE(apply(onlyExtension(locking)));
        EXPECT_EQ(bool(data.genericFlags() & 0x2), c.password);
        EXPECT_EQ(bool(data.genericFlags() & 0x4), c.locked);
    }
}

TEST_F(Notification, missingOrMisfitCachedRecordStopsWithAWarning)
{
    struct Case
    {
        const char *what;
        QByteArray cached;
        QString reason;
    };
    const Case cases[] = {
        {"no input record", recordOf(3, 6), QStringLiteral("not available")},
        {"short gain record", recordOf(1, 4) + recordOf(3, 4), QStringLiteral("size mismatch")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        extension = DeviceDataExtension({c.cached});
        data = DeviceData(deviceRecord("Cached"));
        QByteArray identity = recordOf(2, 18);
        identity[6] = char(177);
        ZkTest::LogCapture log;
        // Input, then gain, then identity: the identity comes after the failing record.
        EXPECT_TRUE(apply(onlyExtension(recordOf(1, 4, 7) + recordOf(3, 6, 7) + identity)));
        EXPECT_TRUE(log.warnings().contains(QStringLiteral("Failed to replace extension: %1. - "
                                                           "Message may have been partially "
                                                           "applied!")
                                                .arg(c.reason)))
            << log.lines().join('\n').toStdString();
        EXPECT_EQ(int(data.typeId()), int(amp2Type));
    }
}

TEST_F(Notification, identityDecidesAboutTheNextNotification)
{
    QByteArray identity = recordOf(2, 18);
    identity[6] = char(oldZprType);
    data = DeviceData(deviceRecord("Cached", amp2Type, 0x00000001));
    EXPECT_TRUE(apply(onlyExtension(identity)));
    EXPECT_EQ(int(data.typeId()), int(oldZprType));
    EXPECT_FALSE(apply(withRecord(deviceRecord("Ignored"), {})));
    EXPECT_EQ(data.name(), QStringLiteral("Cached"));
}

TEST_F(Notification, shortInputIsRefusedOrSkipped)
{
    const DeviceData before = data;
    const DeviceDataExtension beforeExt = extension;
    // Without bit 0 a whole record must follow.
    const QByteArray full = withRecord(deviceRecord("Cut"), {});
    for (const int size : {0, 1, 2, 30, 69}) {
        SCOPED_TRACE(size);
        EXPECT_FALSE(apply(full.left(size)));
        EXPECT_EQ(data, before);
    }
    // A received record shorter than its image would write its own length into the cache.
    EXPECT_TRUE(apply(onlyExtension(recordOf(3, 4, 9) + recordOf(1, 3, 9))));
    EXPECT_EQ(extension, beforeExt);
    // A longer one is cut to the known part; the cached length stays.
    EXPECT_TRUE(apply(onlyExtension(recordOf(1, 8, 9))));
    EXPECT_EQ(layout(extension.blocks().first()), layout(cachedBlock()));
    EXPECT_EQ(extension.blocks().first().mid(2, 2), QByteArray(2, char(9)));
}

TEST_F(Notification, randomCutsAndFlipsKeepTheCacheWalkable)
{
    QByteArray records = recordOf(1, 4, 2) + recordOf(3, 6, 3) + recordOf(4, 50, 4)
                         + recordOf(2, 18, 0) + recordOf(5, 66, 5) + recordOf(10, 14, 0x0F);
    const QList<QByteArray> messages
        = {onlyExtension(records), withRecord(deviceRecord("Fuzz"), records)};
    QRandomGenerator random(31);
    for (int i = 0; i < 2000; ++i) {
        QByteArray message = messages.at(i % 2);
        message.truncate(random.bounded(message.size() + 1));
        for (int flips = random.bounded(3); flips > 0 && !message.isEmpty(); --flips)
            message[random.bounded(message.size())] = char(random.bounded(256));
        data = DeviceData(deviceRecord("Cached"));
        extension = DeviceDataExtension({cachedBlock()});
        processor.applyDeviceDataNotification(message, data, extension);
        ASSERT_EQ(layout(extension.blocks().first()), layout(cachedBlock())) << i;
        ASSERT_EQ(extension.blocks().first().size(), cachedBlock().size()) << i;
    }
}

TEST(ExtensionReplacers, replaceTheFirstRecordOfTheirType)
{
    DeviceDataExtension extension({recordOf(3, 6) + recordOf(1, 4) + recordOf(1, 4)});
    Lzl::replaceExtensionInputItem(extension, recordOf(1, 4, 5), 0);
    Lzl::replaceExtensionMasterGainItem(extension, recordOf(3, 6, 6), 0);
    EXPECT_EQ(extension.blocks().first(), recordOf(3, 6, 6) + recordOf(1, 4, 5) + recordOf(1, 4));
    DeviceDataExtension cut({recordOf(1, 4).left(3)});
    EXPECT_THROW(Lzl::replaceExtensionInputItem(cut, recordOf(1, 4), 0), ExtensionReplaceFailed);
}

} // namespace
