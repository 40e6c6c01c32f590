#include <base/core/recordcodec.h>
#include <base/device/tdevicedata.h>
#include <base/protocol/basicheader.h>
#include <base/protocol/commands/tcusconinfo.h>
#include <base/protocol/commands/tpresetlibraryversioninfo.h>
#include <base/protocol/commands/v1devicecommandfactory.h>
#include <base/protocol/commands/v2devicecommandfactory.h>
#include <base/protocol/v1commandheader.h>

#include <gtest/gtest.h>

#include <functional>

#include <tests/support/logcapture.h>

namespace {

using namespace Lzk;

const ConnectionInfo device(QHostAddress(QStringLiteral("127.0.0.2")));

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text); // spaces are skipped
}

std::string hexOf(const QByteArray &bytes)
{
    return bytes.toHex(' ').toStdString();
}

std::string hexOf(const char *text)
{
    return hexOf(hex(text));
}

QByteArray sampleBlock(qsizetype size)
{
    QByteArray block(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        block[i] = char(i * 7);
    return block;
}

tCusConInfo sampleInfo()
{
    tCusConInfo info;
    info.nDevicesInvolved = 2;
    info.setId(QStringLiteral("ctl"));
    info.trailerSize = 36;
    return info;
}

// The info record above as the devices read it.
constexpr const char *sampleInfoHex
    = "02 000000000000 63746c 0000000000000000000000000000000000000000 2400";

tDeviceData sampleDeviceData()
{
    return *tDeviceData::fromBytes(sampleBlock(tDeviceData::byteSize));
}

// Every operation of the version-2 table, each on a fresh one-component factory whose next
// sequence number is 0x1234: the whole message as the device receives it, and the block data.
TEST(V2DeviceCommandFactory, buildsTheMessageOfEveryOperation)
{
    using Build = std::function<QList<DeviceCommand>(const V2DeviceCommandFactory &)>;
    const auto one = [](auto f) -> Build {
        return [f](const V2DeviceCommandFactory &x) { return QList<DeviceCommand>{f(x)}; };
    };
    const PresetInfoList::Index userSlot{7, true, 3};
    const QByteArray kilobyte = sampleBlock(1000);
    struct Case
    {
        const char *name;
        Build build;
        std::string message; // header then payload
        QByteArray block;
    };
    const Case cases[] = {
        {"retrieve preset to component 2",
         [](auto &f) { return f.retrievePresetCmds(5, quint8(2), true); },
         hexOf("06 01 0600 00000000 3412 02 00 01000500"),
         {}},
        {"send preset",
         one([&](auto &f) { return f.sendPresetCmd(userSlot, kilobyte, true, 1); }),
         hexOf("06 01 1200 00000000 3412 01 00 e8030000 01010703"),
         kilobyte},
        {"erase preset",
         one([&](auto &f) { return f.erasePresetCmd(userSlot, 1); }),
         hexOf("05 01 0200 00000000 3412 01 00 01000703"),
         {}},
        {"recall preset",
         one([&](auto &f) { return f.recallPresetCmd(userSlot, PresetRecallFlag::Silent); }),
         hexOf("04 01 0200 00000000 3412 ff 00 010a 07 00 03 00"),
         {}},
        {"recall factory preset with two flags",
         one([](auto &f) {
             return f.recallPresetCmd({9, false, 0},
                                      PresetRecallFlag::Silent | PresetRecallFlag::Dirty);
         }),
         hexOf("04 01 0200 00000000 3412 ff 00 0908 09 00 00 00"),
         {}},
        {"return to encoder setting",
         one([](auto &f) { return f.returnToEncoderSettingCmd(); }),
         hexOf("04 01 0200 00000000 3412 ff 00 0400ffff"),
         {}},
        {"active preset id",
         one([](auto &f) { return f.activePresetIdCmd(); }),
         hexOf("04 01 0600 00000000 3412 00 00 00000000"),
         {}},
        {"send device data",
         [](auto &f) { return f.sendDeviceDataCmds(sampleDeviceData(), "xy", false, 1); },
         hexOf("02 01 0200 00000000 3412 01 00 0000") + " "
             + hexOf(sampleBlock(tDeviceData::byteSize)) + " 78 79",
         {}},
        {"send device data extension only",
         [](auto &f) { return f.sendDeviceDataCmds(sampleDeviceData(), "xy", true, 1); },
         hexOf("02 01 0200 00000000 3412 01 00 0100 7879"),
         {}},
        {"retrieve device data",
         [](auto &f) { return f.retrieveDeviceDataCmds(); },
         hexOf("02 01 0600 00000000 3412 00 00 00000000"),
         {}},
        {"reorder presets",
         [](auto &f) { return f.reorderPresetsCmd(hex("0201"), true); },
         hexOf("03 01 0200 00000000 3412 ff 00 05000000 0201"),
         {}},
        {"reorder presets without flag",
         [](auto &f) { return f.reorderPresetsCmd(hex("0201"), false); },
         hexOf("03 01 0200 00000000 3412 ff 00 01000000 0201"),
         {}},
        {"preset list",
         [](auto &f) { return f.retrievePresetListCmds(PresetListReqFlags::fromInt(40)); },
         hexOf("03 01 0600 00000000 3412 00 00 00070000"),
         {}},
        {"preset mapping list",
         [](auto &f) { return f.retrievePresetListCmds(PresetListReqFlags::fromInt(1)); },
         hexOf("03 01 0600 00000000 3412 00 00 08010000"),
         {}},
        {"speaker preset info list",
         [](auto &f) { return f.retrievePresetListCmds(PresetListReqFlags::fromInt(68)); },
         hexOf("03 01 0600 00000000 3412 00 00 20090000"),
         {}},
        {"power-amp preset info list",
         [](auto &f) { return f.retrievePresetListCmds(PresetListReqFlags::fromInt(16)); },
         hexOf("03 01 0600 00000000 3412 00 00 40010000"),
         {}},
        {"unused list flag bit 1",
         [](auto &f) { return f.retrievePresetListCmds(PresetListReqFlags::fromInt(2)); },
         hexOf("03 01 0600 00000000 3412 00 00 00010000"),
         {}},
        {"custom-controller list",
         [](auto &f) { return f.retrieveCusConListCmds(); },
         hexOf("03 01 0600 00000000 3412 00 00 02000000"),
         {}},
        {"preset mapping with version",
         [](auto &f) {
             return f.submitPresetMapping(255, "mm", {4, 7, {}}, false);
         },
         hexOf("03 01 1200 00000000 3412 00 00 06000000 48000000"),
         hex("04070000 6d6d")},
        {"preset mapping without version",
         [](auto &f) { return f.submitPresetMapping(3, "mm", {}, false); },
         hexOf("03 01 1200 00000000 3412 03 00 02000000 08000000"),
         "mm"},
        {"user-library mapping ignores the version",
         [](auto &f) {
             return f.submitPresetMapping(3, "mm", {4, 7, {}}, true);
         },
         hexOf("03 01 1200 00000000 3412 03 00 02000000 28000000"),
         "mm"},
        {"erase flash",
         [](auto &f) { return f.eraseFlashCmds(EraseFlashFlags::fromInt(0xFF)); },
         hexOf("07 01 0200 00000000 3412 ff 00 07010000"),
         {}},
        {"erase flash to reset the audio state",
         [](auto &f) { return f.eraseFlashCmds(EraseFlashFlags::fromInt(10)); },
         hexOf("07 01 0200 00000000 3412 ff 00 02010000"),
         {}},
        {"live-mode pulse",
         one([](auto &f) { return f.liveModePulseCmd(7000, 10, true); }),
         hexOf("09 01 0200 00000000 3412 ff 00 00 01 581b 0a 000000"),
         {}},
        {"upload firmware",
         [](auto &f) { return f.uploadFirmwareCmds("abc", true, 2); },
         hexOf("0b 01 1200 00000000 3412 02 00 03000000 01000000"),
         "abc"},
        {"switch to boot loader",
         one([](auto &f) { return f.switchToBootloaderCmd(true); }),
         hexOf("0c 01 0200 00000000 3412 fe 00 01000000"),
         {}},
        {"switch to boot loader without flag",
         one([](auto &f) { return f.switchToBootloaderCmd(false); }),
         hexOf("0c 01 0200 00000000 3412 ff 00 00000000"),
         {}},
        {"reboot",
         one([](auto &f) { return f.rebootCmd(); }),
         hexOf("0c 01 0200 00000000 3412 ff 00 02000000"),
         {}},
        {"custom controller",
         one([](auto &f) { return f.customControllerCmd(true, sampleInfo(), "def"); }),
         hexOf("0d 01 1200 00000000 3412 fe 00 03000000 00 01") + " " + hexOf(sampleInfoHex),
         "def"},
        {"retrieve custom-controller definition",
         one([](auto &f) { return f.retrieveCusConDefCmd("abc"); }),
         hexOf("0d 01 0600 00000000 3412 fe 00 00 00 00000000000000 616263"
               "0000000000000000000000000000000000000000 0000"),
         {}},
        {"erase custom controller",
         one([](auto &f) { return f.eraseCusConCmd("abc"); }),
         hexOf("0f 01 0200 00000000 3412 ff 00 00 00 00000000000000 616263"
               "0000000000000000000000000000000000000000 0000"),
         {}},
        {"retrieve custom-controller values",
         one([](auto &f) { return f.retrieveCusConValuesCmd("abc"); }),
         hexOf("10 01 0600 00000000 3412 fe 00 00 00 00000000000000 616263"
               "0000000000000000000000000000000000000000 0000"),
         {}},
        {"submit custom-controller values",
         one([](auto &f) { return f.submitCusConValuesCmd(sampleInfo(), "vals"); }),
         hexOf("10 01 1200 00000000 3412 fe 00 04000000 01 00") + " " + hexOf(sampleInfoHex),
         "vals"},
        {"identify",
         one([](auto &f) { return f.identifyCmd(3); }),
         hexOf("11 01 0200 00000000 3412 03 00 00000000"),
         {}},
        {"channel test",
         one([](auto &f) { return f.channelTestCmd(4, 5); }),
         hexOf("12 01 0200 00000000 3412 ff 00 00000405"),
         {}},
        {"failover simulation keeps the first eight values",
         one([](auto &f) {
             return f.failoverSimulationCmd({1, 2, 3, 4, 5, 6, 7, 0x0908, 9});
         }),
         hexOf("12 01 0200 00000000 3412 ff 00 01000000 0100 0200 0300 0400 0500 0600 0700 0809"),
         {}},
        {"failover simulation pads short lists",
         one([](auto &f) { return f.failoverSimulationCmd({0xABCD}); }),
         hexOf("12 01 0200 00000000 3412 ff 00 01000000 cdab 0000 0000 0000 0000 0000 0000 0000"),
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const V2DeviceCommandFactory factory(device, 1, 0x1234);
        const QList<DeviceCommand> commands = c.build(factory);
        ASSERT_EQ(commands.size(), 1);
        const DeviceCommand &cmd = commands.first();
        ASSERT_TRUE(cmd.header);
        EXPECT_EQ(hexOf(cmd.header->data()), c.message);
        EXPECT_EQ(cmd.blockData, c.block);
        EXPECT_EQ(cmd.connection, device);
        EXPECT_TRUE(cmd.localAddress.isNull());
        EXPECT_EQ(cmd.timeout_ms, 500);
        EXPECT_EQ(cmd.blockTimeout_ms, 500);
        EXPECT_EQ(factory.nextSeqNo(), 0x1235);
    }
}

TEST(V2DeviceCommandFactory, fansOutInComponentOrderWithConsecutiveSequenceNumbers)
{
    const V2DeviceCommandFactory factory(device, 3, 40);
    const QList<DeviceCommand> reads = factory.retrieveDeviceDataCmds();
    ASSERT_EQ(reads.size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(hexOf(reads.at(i).header->data()),
                  hexOf(QByteArray("\x02\x01\x06\x00\x00\x00\x00\x00", 8) + char(40 + i) + '\0'
                        + char(i) + '\0' + QByteArray(4, '\0')));
    }

    const QList<DeviceCommand> presets = factory.retrievePresetCmds(5, std::nullopt, false);
    ASSERT_EQ(presets.size(), 3);
    EXPECT_EQ(presets.at(2).header->componentId(), 2);
    EXPECT_EQ(presets.at(2).header->seqNo(), 45);
    EXPECT_EQ(hexOf(presets.at(2).header->msgData()), hexOf("00000500"));

    // Component 255 means every component; the block goes to each of them.
    const QList<DeviceCommand> uploads = factory.uploadFirmwareCmds("img", false, 255);
    ASSERT_EQ(uploads.size(), 3);
    EXPECT_EQ(uploads.at(1).header->componentId(), 1);
    EXPECT_EQ(uploads.at(1).blockData, QByteArray("img"));
    EXPECT_EQ(factory.submitPresetMapping(255, "m", {}, false).size(), 3);

    const V2DeviceCommandFactory none(device, 0, 7);
    EXPECT_TRUE(none.retrieveDeviceDataCmds().isEmpty());
    EXPECT_TRUE(none.retrieveCusConListCmds().isEmpty());
    EXPECT_EQ(none.nextSeqNo(), 7);
}

TEST(V2DeviceCommandFactory, sequenceNumberWrapsAfter65535)
{
    V2DeviceCommandFactory factory(device, 2, 65534);
    const QList<DeviceCommand> commands = factory.retrieveDeviceDataCmds();
    const DeviceCommand next = factory.rebootCmd();
    ASSERT_EQ(commands.size(), 2);
    EXPECT_EQ(commands.at(0).header->seqNo(), 65534);
    EXPECT_EQ(commands.at(1).header->seqNo(), 65535);
    EXPECT_EQ(next.header->seqNo(), 0);
    EXPECT_EQ(factory.nextSeqNo(), 1);

    // A copy is a plain value with its own counter.
    V2DeviceCommandFactory copy = factory;
    copy.identifyCmd(0);
    EXPECT_EQ(copy.nextSeqNo(), 2);
    EXPECT_EQ(factory.nextSeqNo(), 1);
}

// A cut size field would make the device take a different amount of data than it receives.
TEST(V2DeviceCommandFactory, blockDataOverTheLimitYieldsNothingToSend)
{
    const V2DeviceCommandFactory factory(device, 2, 10);
    QByteArray block(V2DeviceCommandFactory::maxBlockDataSize, 'b');

    const DeviceCommand fits = factory.sendPresetCmd({}, block, false, 0);
    ASSERT_TRUE(fits.header);
    EXPECT_EQ(hexOf(fits.header->msgData().left(4)), hexOf("00 fe ff 01"));

    block.append('b');
    ZkTest::LogCapture log(QStringLiteral("zk.base.presettree.debug=true"));
    EXPECT_FALSE(factory.sendPresetCmd({}, block, false, 0).header);
    EXPECT_TRUE(factory.uploadFirmwareCmds(block, true, 255).isEmpty());
    EXPECT_TRUE(factory.uploadFirmwareCmds(block, true, 1).isEmpty());
    EXPECT_TRUE(factory.submitPresetMapping(255, block, {}, false).isEmpty());
    EXPECT_FALSE(factory.customControllerCmd(false, {}, block).header);
    EXPECT_FALSE(factory.submitCusConValuesCmd({}, block).header);
    EXPECT_EQ(factory.nextSeqNo(), 11) << "refused commands take no sequence number";
    ASSERT_EQ(log.lines().size(), 6);
    EXPECT_TRUE(
        log.lines().first().startsWith(QStringLiteral("critical Block data of 33553921 "
                                                      "bytes exceeds the limit of 33553920")))
        << log.lines().first().toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("127.0.0.2")));
}

TEST(V2DeviceCommandFactory, customControllerIdIsCutTo23Latin1Characters)
{
    const V2DeviceCommandFactory factory(device, 1, 0);
    const QByteArray id("abcdefghijklmnopqrstuvwxyz0123");
    const QByteArray payload = factory.retrieveCusConDefCmd(id).header->msgData();
    ASSERT_EQ(payload.size(), 34);
    EXPECT_EQ(payload.mid(9, 23), id.left(23));
    EXPECT_EQ(payload.at(32), '\0');
    EXPECT_EQ(payload.at(33), '\0');
    EXPECT_EQ(payload.left(9), QByteArray(9, '\0'));

    // UTF-8 in, Latin-1 out; characters Latin-1 lacks become "?".
    const QByteArray accented
        = factory.eraseCusConCmd(QStringLiteral(u"Bühne→1").toUtf8()).header->msgData();
    EXPECT_EQ(hexOf(accented.mid(9, 8)), hexOf("42 fc 68 6e 65 3f 31 00"));
}

TEST(DeviceCommandFactory, createsTheFactoryOfTheProtocolVersion)
{
    const auto v2 = AbstractDeviceCommandFactory::createDeviceCommandFactory(
        AbstractHeader::ProtocolVersion::V2, device, 2, 99);
    ASSERT_TRUE(dynamic_cast<V2DeviceCommandFactory *>(v2.get()));
    EXPECT_EQ(v2->protocolVersion(), AbstractHeader::ProtocolVersion::V2);
    EXPECT_EQ(v2->retrieveDeviceDataCmds().at(1).header->seqNo(), 100);
    EXPECT_EQ(v2->connectionInfo(), device);

    const auto v1 = AbstractDeviceCommandFactory::createDeviceCommandFactory(
        AbstractHeader::ProtocolVersion::V1, device, 1, 0);
    ASSERT_TRUE(dynamic_cast<V1DeviceCommandFactory *>(v1.get()));
    EXPECT_EQ(v1->protocolVersion(), AbstractHeader::ProtocolVersion::V1);

    const ConnectionInfo other(QHostAddress(QStringLiteral("127.0.0.3")));
    v1->setConnectionInfo(other);
    v1->setNComponents(2);
    EXPECT_EQ(v1->connectionInfo(), other);
    EXPECT_EQ(v1->retrieveDeviceDataCmds().first().connection, other);
    EXPECT_EQ(v1->eraseFlashCmds({}).size(), 2);
}

// The version-1 record with the sequence number the command actually took.
std::string v1Message(const char *recordWithoutSeq, const DeviceCommand &cmd)
{
    QByteArray bytes = hex(recordWithoutSeq);
    const quint16 seq = cmd.header->seqNo();
    bytes.append(char(seq & 0xFF)).append(char(seq >> 8));
    return hexOf(bytes);
}

TEST(V1DeviceCommandFactory, buildsTheRecordOfEveryOperation)
{
    using Build = std::function<QList<DeviceCommand>(const V1DeviceCommandFactory &)>;
    const auto one = [](auto f) -> Build {
        return [f](const V1DeviceCommandFactory &x) { return QList<DeviceCommand>{f(x)}; };
    };
    const PresetInfoList::Index slot{9, true, 3};
    const QByteArray kilobyte = sampleBlock(1000);
    struct Case
    {
        const char *name;
        Build build;
        const char *record; // type, status, address, value; the sequence number follows
        QByteArray block;
    };
    const Case cases[] = {
        {"retrieve preset",
         [](auto &f) { return f.retrievePresetCmds(9, std::nullopt, true); },
         "0100 0500 00ffff09 0000",
         {}},
        {"send preset",
         one([&](auto &f) { return f.sendPresetCmd(slot, kilobyte, true, 0); }),
         "0100 0400 00ffff09 e803",
         kilobyte},
        {"erase preset",
         one([&](auto &f) { return f.erasePresetCmd(slot, 0); }),
         "3200 0000 ffffff09 0000",
         {}},
        {"recall preset",
         one([&](auto &f) {
             return f.recallPresetCmd(slot, PresetRecallFlag::Silent | PresetRecallFlag::Dirty);
         }),
         "2f00 0000 ffffff09 0100",
         {}},
        {"recall preset ignores flags above bit 0",
         one([&](auto &f) { return f.recallPresetCmd(slot, PresetRecallFlag::Dirty); }),
         "2f00 0000 ffffff09 0000",
         {}},
        {"active preset id",
         one([](auto &f) { return f.activePresetIdCmd(); }),
         "2f00 0100 ffffffff 0000",
         {}},
        {"send device data",
         [](auto &f) { return f.sendDeviceDataCmds(sampleDeviceData(), "ext", true, 3); },
         "2d00 0400 ffffffff 4400",
         sampleBlock(tDeviceData::byteSize)},
        {"retrieve device data",
         [](auto &f) { return f.retrieveDeviceDataCmds(); },
         "2d00 0500 ffffffff 0000",
         {}},
        {"reorder presets",
         [](auto &f) { return f.reorderPresetsCmd(hex("0201"), true); },
         "2e00 0400 01ffffff 0200",
         hex("0201")},
        {"retrieve preset list",
         [](auto &f) { return f.retrievePresetListCmds(PresetListReqFlags::fromInt(40)); },
         "2e00 0500 ffffffff 0000",
         {}},
        {"erase flash",
         [](auto &f) { return f.eraseFlashCmds(EraseFlashFlags::fromInt(15)); },
         "3100 0000 ffffffff 0000",
         {}},
        {"live-mode pulse",
         one([](auto &f) { return f.liveModePulseCmd(7000, 10, true); }),
         "3400 0000 0a000000 581b",
         {}},
        {"switch to boot loader",
         one([](auto &f) { return f.switchToBootloaderCmd(true); }),
         "0000 0000 ffffffff 55cc",
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // One component: 12-byte records without prefix, whatever component the operation names.
        const V1DeviceCommandFactory factory(device, 1);
        const QList<DeviceCommand> commands = c.build(factory);
        ASSERT_EQ(commands.size(), 1);
        const DeviceCommand &cmd = commands.first();
        ASSERT_TRUE(cmd.header);
        EXPECT_EQ(cmd.header->protocolVersion(), AbstractHeader::ProtocolVersion::V1);
        EXPECT_EQ(hexOf(cmd.header->data()), v1Message(c.record, cmd));
        EXPECT_EQ(cmd.blockData, c.block);
        EXPECT_EQ(cmd.connection, device);
        EXPECT_EQ(cmd.timeout_ms, 500);
        EXPECT_EQ(cmd.blockTimeout_ms, 500);
    }
}

TEST(V1DeviceCommandFactory, severalComponentsGetThePrefixAndShareTheSequenceNumber)
{
    const V1DeviceCommandFactory factory(device, 2);

    const QList<DeviceCommand> erase = factory.eraseFlashCmds({});
    ASSERT_EQ(erase.size(), 2);
    EXPECT_EQ(hexOf(erase.at(0).header->data()),
              hexOf("4e6c 01 00") + " " + v1Message("3100 0000 ffffffff 0000", erase.at(0)));
    EXPECT_EQ(hexOf(erase.at(1).header->data()),
              hexOf("4e6c 00 00") + " " + v1Message("3100 0000 ffffffff 0000", erase.at(1)));
    EXPECT_EQ(erase.at(0).header->seqNo(), erase.at(1).header->seqNo());

    const DeviceCommand recall = factory.recallPresetCmd({4, false, 0}, {});
    EXPECT_EQ(hexOf(recall.header->data().left(4)), hexOf("4e6c ff 00"));

    const QList<DeviceCommand> presets = factory.retrievePresetCmds(1, std::nullopt, false);
    ASSERT_EQ(presets.size(), 2);
    EXPECT_EQ(presets.at(1).header->componentId(), 1);
    EXPECT_EQ(presets.at(0).header->seqNo(), presets.at(1).header->seqNo());

    // Device-data reads and boot-loader switches always go without prefix.
    EXPECT_EQ(factory.retrieveDeviceDataCmds().first().header->data().size(), 12);
    EXPECT_EQ(factory.sendDeviceDataCmds({}, {}, false, 0).size(), 2);
}

TEST(V1DeviceCommandFactory, operationsTheVersionLacksYieldNothingToSend)
{
    const V1DeviceCommandFactory factory(device, 1);
    const std::function<bool()> lacking[] = {
        [&] { return factory.uploadFirmwareCmds("img", true, 0).isEmpty(); },
        [&] { return !factory.rebootCmd().header; },
        [&] { return factory.retrieveCusConListCmds().isEmpty(); },
        [&] { return !factory.customControllerCmd(true, {}, "d").header; },
        [&] { return !factory.retrieveCusConDefCmd("id").header; },
        [&] { return !factory.retrieveCusConValuesCmd("id").header; },
        [&] { return !factory.submitCusConValuesCmd({}, "v").header; },
        [&] { return !factory.eraseCusConCmd("id").header; },
        [&] { return !factory.identifyCmd(0).header; },
        [&] { return !factory.channelTestCmd(0, 1).header; },
        [&] { return !factory.failoverSimulationCmd({1}).header; },
        [&] { return factory.submitPresetMapping(255, "m", {}, false).isEmpty(); },
        [&] { return !factory.returnToEncoderSettingCmd().header; },
    };
    for (size_t i = 0; i < std::size(lacking); ++i) {
        SCOPED_TRACE(i);
        ZkTest::LogCapture log(QStringLiteral("zk.base.presettree.debug=true"));
        EXPECT_TRUE(lacking[i]());
        EXPECT_EQ(log.lines(),
                  QStringList{QStringLiteral("critical Unimplemented protocol message for 0")});
    }
    const DeviceCommand empty = factory.notImplemented();
    EXPECT_EQ(empty.connection, ConnectionInfo());
    EXPECT_TRUE(empty.blockData.isEmpty());
    EXPECT_EQ(empty.timeout_ms, 0);
    EXPECT_EQ(empty.blockTimeout_ms, 0);
}

TEST(V1DeviceCommandFactory, blockDataOverTheLimitYieldsNothingToSend)
{
    const V1DeviceCommandFactory factory(device, 2);
    const QByteArray largest(V1DeviceCommandFactory::maxBlockDataSize, 'p');
    const DeviceCommand fits = factory.sendPresetCmd({}, largest, false, 0);
    ASSERT_TRUE(fits.header);
    EXPECT_EQ(hexOf(fits.header->data().mid(4 + 8, 2)), hexOf("007e"));

    ZkTest::LogCapture log(QStringLiteral("zk.base.presettree.debug=true"));
    EXPECT_FALSE(factory.sendPresetCmd({}, largest + 'p', false, 0).header);
    EXPECT_TRUE(factory.reorderPresetsCmd(largest + 'p', false).isEmpty());
    EXPECT_EQ(log.lines().size(), 2);
    EXPECT_TRUE(log.contains(QStringLiteral("critical Block data of 32257 bytes exceeds the limit "
                                            "of 32256")));
}

TEST(tCusConInfo, idFieldIsZeroPaddedAndUnterminatedWhenFull)
{
    tCusConInfo info = sampleInfo();
    EXPECT_EQ(hexOf(recordBytes(info)), hexOf(sampleInfoHex));
    info.setId(QStringLiteral("abcdefghijklmnopqrstuvwxyz"));
    EXPECT_EQ(QByteArray(info.id.data(), tCusConInfo::idSize), "abcdefghijklmnopqrstuvw");
    EXPECT_EQ(recordBytes(info).mid(30), hex("2400"));
}

} // namespace
