#include <base/core/recordcodec.h>
#include <base/presettree/dpreset.h>
#include <base/presettree/routingmatrix.h>
#include <base/presettree/treeitemerror.h>
#include <base/protocol/basicheader.h>
#include <base/protocol/commands/livecommands.h>
#include <base/protocol/commands/v1devicecommandfactory.h>
#include <base/protocol/commands/v2devicecommandfactory.h>
#include <base/protocol/v1commandheader.h>

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <tests/support/logcapture.h>
#include <tests/base/presettree/testpresetdescription.h>

namespace {

using namespace Lzk;

const ConnectionInfo device(QHostAddress(QStringLiteral("127.0.0.2")));

std::string hexOf(const QByteArray &bytes)
{
    return bytes.toHex(' ').toStdString();
}

std::string hexOf(const char *text)
{
    return hexOf(QByteArray::fromHex(text));
}

std::string hexOf(const tV2LiveCommandMsg &msg)
{
    return hexOf(recordBytes(msg));
}

const TIAddr outputGain{"device", "output", 2, "gain", 0};
constexpr const char *outputGainRecord = "00 01 04 00 02 02 00 00 00 00 00 00 58 02 00 00";

QByteArray bytesOf(const LiveCmdGroup &group)
{
    QByteArray out;
    for (const LiveCmd &cmd : group)
        out += recordBytes(cmd.first) + cmd.second;
    return out;
}

TEST(LiveCommands, valueRecordCodesThePathDeepestStepFirst)
{
    const LiveCmd cmd = buildV2LiveCmdFromValue(outputGain, 600, true);
    EXPECT_EQ(hexOf(cmd.first), hexOf(outputGainRecord));
    EXPECT_TRUE(cmd.second.isEmpty());
    EXPECT_EQ(addressFromMsg(cmd.first), outputGain);
    EXPECT_EQ(printV2LiveCmd(cmd), QStringLiteral("[4, 0][2, 2] -> 600"));
    EXPECT_EQ(printV2LiveCmdGroup({cmd}), QStringLiteral("Cmd[4, 0][2, 2] -> 600"));
    EXPECT_EQ(printV2LiveCmdGroup({cmd, cmd}),
              QStringLiteral("Group { [4, 0][2, 2] -> 600; [4, 0][2, 2] -> 600 }"));
    EXPECT_EQ(printV2LiveCmdGroup({}), QStringLiteral("Group {  }"));

    // Five steps below the root fill the record.
    const TIAddr deepest{"device",
                         "input",
                         1,
                         "automixer",
                         0,
                         "open-mic-control",
                         3,
                         "compressor",
                         0,
                         "threshold",
                         7};
    const LiveCmd full = buildV2LiveCmdFromValue(deepest, 0xA1B2C3D4, false);
    EXPECT_EQ(hexOf(full.first), hexOf("00 00 27 07 26 00 1b 03 12 00 01 01 d4 c3 b2 a1"));
    EXPECT_EQ(addressFromMsg(full.first), deepest);

    // The root alone leaves the path empty.
    const LiveCmd root = buildV2LiveCmdFromValue(TIAddr{"device"}, 1, false);
    EXPECT_EQ(hexOf(root.first), hexOf("00 00 00000000000000000000 01000000"));
    EXPECT_EQ(addressFromMsg(root.first), TIAddr{"device"});
    EXPECT_EQ(printV2LiveCmd(root), QStringLiteral(" -> 1"));
}

TEST(LiveCommands, textRecordCarriesTheZeroTerminatedLatin1Text)
{
    const LiveCmd cmd
        = buildV2LiveCmdFromString(TIAddr{"device", "name", 0}, QStringLiteral("Left"));
    EXPECT_EQ(hexOf(cmd.first), hexOf("01 00 11 00 0000 0000 0000 0000 05000000"));
    EXPECT_EQ(cmd.second, QByteArray("Left", 5));
    EXPECT_EQ(printV2LiveCmd(cmd), QStringLiteral("[17, 0] -> Left") + QChar(0));

    const LiveCmd accented
        = buildV2LiveCmdFromString(TIAddr{"device", "name", 0}, QStringLiteral(u"Bühne→"));
    EXPECT_EQ(hexOf(accented.second), hexOf("42 fc 68 6e 65 3f 00"));
    EXPECT_EQ(accented.first.value, 7u);
}

// An address the record cannot hold must not turn into a record for another item.
TEST(LiveCommands, addressesTheRecordCannotHoldAreRefused)
{
    const struct
    {
        const char *name;
        TIAddr addr;
    } cases[] = {
        {"six steps below the root",
         TIAddr{"device",
                "input",
                0,
                "automixer",
                0,
                "open-mic-control",
                0,
                "compressor",
                0,
                "threshold",
                0,
                "gain",
                0}},
        {"index above 255", TIAddr{"device", "output", 256, "gain", 0}},
        {"negative index", TIAddr{"device", "output", -1, "gain", 0}},
        {"tag without level", TIAddr{"device", "output", 0, "ripple", 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            buildV2LiveCmdFromValue(c.addr, 1, false);
            ADD_FAILURE() << "no exception";
        } catch (const IllegalItemData &e) {
            EXPECT_TRUE(e.message().contains(c.addr.toString())) << e.message().toStdString();
        }
        EXPECT_THROW(buildV2LiveCmdFromString(c.addr, QStringLiteral("x")), IllegalItemData);
    }
    // 255 is the largest index a step holds.
    EXPECT_EQ(buildV2LiveCmdFromValue(TIAddr{"device", "output", 255}, 0, false).first.path[0],
              (tV2LivePathStep{2, 255}));
}

TEST(LiveCommands, groupParsing)
{
    const QByteArray value = QByteArray::fromHex(outputGainRecord);
    QByteArray ignoredBit7 = value;
    ignoredBit7[0] = char(0x80);
    QByteArray unsupported = value;
    unsupported[0] = char(0x02);
    const LiveCmd text
        = buildV2LiveCmdFromString(TIAddr{"device", "name", 0}, QStringLiteral("ab"));
    const QByteArray textBytes = bytesOf({text});

    struct Case
    {
        const char *name;
        QByteArray data;
        int commands;
        const char *warning;
    };
    const Case cases[] = {
        {"control bit 7 is ignored", ignoredBit7, 1, nullptr},
        {"unsupported control bits drop the group",
         value + unsupported,
         0,
         "warning Live cmd contains unsupported crt flags 0b10"},
        {"a short rest is ignored", value + value + QByteArray(8, 'x'), 2, nullptr},
        {"fewer than 16 bytes", value.left(15), 0, nullptr},
        {"text and value", textBytes + value, 2, nullptr},
        {"text longer than the data",
         value + textBytes.left(18),
         0,
         "warning Live cmd advertises string of length 3 but only 2 bytes are left"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ZkTest::LogCapture log(QStringLiteral("zk.base.presettree.debug=true"));
        const LiveCmdGroup group = liveCmdGroupFromByteArray(c.data);
        EXPECT_EQ(group.size(), c.commands);
        if (c.warning)
            EXPECT_EQ(log.lines(), QStringList{QString::fromLatin1(c.warning)});
        else
            EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(u'\n').toStdString();
    }

    const LiveCmdGroup both = liveCmdGroupFromByteArray(textBytes + value);
    ASSERT_EQ(both.size(), 2);
    EXPECT_EQ(both.at(0), text);
    EXPECT_EQ(hexOf(both.at(1).first), hexOf(outputGainRecord));
    EXPECT_EQ(addressFromMsg(both.at(1).first), outputGain);
}

TEST(LiveCommands, addressFromMsgSkipsUnknownLevels)
{
    tV2LiveCommandMsg msg;
    msg.path = {tV2LivePathStep{4, 1}, {48, 9}, {2, 3}, {0, 5}, {200, 1}};
    EXPECT_EQ(addressFromMsg(msg), (TIAddr{"device", "output", 3, "gain", 1}));
}

TEST(LiveCommands, groupGoesInOneVersion2Message)
{
    const V2DeviceCommandFactory factory(device, 2, 0x0102);
    const LiveCmd text
        = buildV2LiveCmdFromString(TIAddr{"device", "name", 0}, QStringLiteral("ab"));
    const LiveCmdGroup group{buildV2LiveCmdFromValue(outputGain, 600, true), text};
    const DeviceCommand cmd = buildV2LiveGroupCmd(factory, group);
    ASSERT_TRUE(cmd.header);
    EXPECT_EQ(hexOf(cmd.header->data()),
              hexOf("01 01 0200 00000000 0201 fe 00") + " " + hexOf(bytesOf(group)));
    EXPECT_TRUE(cmd.blockData.isEmpty());
    EXPECT_EQ(liveCmdGroupFromByteArray(cmd.header->msgData()), group);

    // An empty group keeps message type 0.
    EXPECT_EQ(hexOf(buildV2LiveGroupCmd(factory, {}).header->data()),
              hexOf("00 01 0200 00000000 0301 fe 00"));
}

// Splitting belongs to the sender; a cut group would lose commands silently.
TEST(LiveCommands, groupOverOneDatagramYieldsNothingToSend)
{
    const V2DeviceCommandFactory factory(device, 1, 5);
    const LiveCmd cmd = buildV2LiveCmdFromValue(outputGain, 1, false);
    // 12 header bytes and 16 per record: 4093 records fit in 65,507 bytes, 4094 do not.
    const LiveCmdGroup fits(4093, cmd);
    EXPECT_TRUE(buildV2LiveGroupCmd(factory, fits).header);

    ZkTest::LogCapture log(QStringLiteral("zk.base.presettree.debug=true"));
    EXPECT_FALSE(buildV2LiveGroupCmd(factory, LiveCmdGroup(4094, cmd)).header);
    EXPECT_EQ(factory.nextSeqNo(), 6);
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().first().startsWith(QStringLiteral("critical Live command group")));
    EXPECT_TRUE(log.contains(QStringLiteral("65516")));

    // A version-1 factory cannot carry a group.
    EXPECT_FALSE(buildV2LiveGroupCmd(V1DeviceCommandFactory(device, 1), {cmd}).header);
}

class LivePresetTest : public ::testing::Test
{
protected:
    LivePresetTest()
    {
        preset = std::make_unique<DPreset>(description.get());
        preset->setNChildren(TIAddr{"device"}, "input", 3);
        preset->setNChildren(TIAddr{"device"}, "output", 3);
        preset->setNChildren(TIAddr{"device", "output", 1}, "eq", 4);
        preset->setNChildren(TIAddr{"device", "input", 0}, "eq", 2);
        preset->writeValue(TIAddr{"device", "output", 1, "gain", 0}, -6.0, true);
        preset->writeValue(TIAddr{"device", "output", 1, "eq", 3, "gain", 0}, -2.5, true);
        preset->writeValue(TIAddr{"device", "output", 2, "filtertype", 0}, 1, true);
        preset->writeValue(TIAddr{"device", "name", 0}, QStringLiteral("Left"), true);
        preset->routingMatrix()->setData(2, 1, -3, 0.001, true, false);
    }
    ~LivePresetTest() override
    {
        preset.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::unique_ptr<PresetDescription> description = makeProcessorDescription();
    std::unique_ptr<DPreset> preset;
};

TEST_F(LivePresetTest, version2RecordsOfPresetItems)
{
    // Gains go out in tenths of a dB (the item's transform factor).
    const LiveCmd gain
        = buildV2LiveCmd(TIAddr{"device", "output", 1, "gain", 0}, preset.get(), true);
    EXPECT_EQ(hexOf(gain.first), hexOf("00 01 04 00 02 01 0000 0000 0000 c4ffffff"));
    EXPECT_TRUE(gain.second.isEmpty());

    // Items without a device integer go as text, without the recompute flag.
    const LiveCmd name = buildV2LiveCmd(TIAddr{"device", "name", 0}, preset.get(), true);
    EXPECT_EQ(hexOf(name.first), hexOf("01 00 11 00 0000 0000 0000 0000 05000000"));
    EXPECT_EQ(name.second, QByteArray("Left", 5));

    // A routing cell: gain -3 dB, 1 ms, on; no recompute flag.
    const TIAddr cell{"matrix", "input", 2, "output", 1, "matrix", 0};
    const LiveCmd routing = buildV2LiveCmd(cell, preset.get(), true);
    EXPECT_EQ(hexOf(routing.first), hexOf("00 00 10 00 02 01 01 02 0000 0000 7c800000"));

    EXPECT_THROW(buildV2LiveCmd(TIAddr{"device", "output", 7, "gain", 0}, preset.get(), false),
                 ChildNotFoundError);
}

TEST_F(LivePresetTest, version1Records)
{
    const tDevParHeader eqGain
        = buildV1LiveCmd(TIAddr{"device", "output", 1, "eq", 3, "gain", 0}, preset.get());
    EXPECT_EQ(quint16(eqGain.type), 15);
    EXPECT_EQ(eqGain.status, 0);
    EXPECT_EQ(hexOf(QByteArray(reinterpret_cast<const char *>(eqGain.address.data()), 4)),
              hexOf("02 01 05 03"));
    EXPECT_EQ(eqGain.value, 0xFFE7);

    const tDevParHeader frequency
        = buildV1LiveCmd(TIAddr{"device", "input", 0, "eq", 1, "frequency", 0}, preset.get());
    EXPECT_EQ(quint16(frequency.type), 16);
    EXPECT_EQ(hexOf(QByteArray(reinterpret_cast<const char *>(frequency.address.data()), 4)),
              hexOf("01 00 05 01"));
    EXPECT_EQ(frequency.value, 1000);

    const tDevParHeader cell
        = buildV1LiveCmd(TIAddr{"matrix", "input", 2, "output", 1, "matrix", 0}, preset.get());
    EXPECT_EQ(quint16(cell.type), 37);
    EXPECT_EQ(hexOf(QByteArray(reinterpret_cast<const char *>(cell.address.data()), 4)),
              hexOf("00 02 01 ff"));
    EXPECT_EQ(cell.value, 0x807C);

    // The command for the record goes to component 0, or without prefix on one component.
    const V1DeviceCommandFactory factory(device, 2);
    const DeviceCommand cmd = buildV1LiveParamCmd(factory, eqGain);
    ASSERT_TRUE(cmd.header);
    EXPECT_EQ(cmd.header->data(), QByteArray::fromHex("4e6c0000") + eqGain.toByteArray());
    EXPECT_FALSE(buildV1LiveParamCmd(V2DeviceCommandFactory(device, 1, 0), eqGain).header);

    // Text items have no binary value.
    EXPECT_THROW(buildV1LiveCmd(TIAddr{"device", "name", 0}, preset.get()), IllegalItemData);
}

TEST_F(LivePresetTest, version1RecordsOfUnknownItemsAndRoots)
{
    ZkTest::LogCapture log(QStringLiteral("zk.base.presettree.debug=true"));
    const tDevParHeader type
        = buildV1LiveCmd(TIAddr{"device", "output", 2, "filtertype", 0}, preset.get());
    EXPECT_EQ(quint16(type.type), 21);
    EXPECT_EQ(hexOf(QByteArray(reinterpret_cast<const char *>(type.address.data()), 4)),
              hexOf("02 02 ff ff"));
    EXPECT_EQ(type.value, 1);
    EXPECT_TRUE(log.lines().isEmpty());

    const tDevParHeader other = buildV1LiveCmd(TIAddr{"context", "inputs", 0}, preset.get());
    EXPECT_EQ(quint16(other.type), 0);
    EXPECT_EQ(other.value, 0);
    EXPECT_EQ(log.lines(),
              QStringList{QStringLiteral(
                  "warning Cannot build v1 cmd for addr \"/context[0]/inputs[0]\"")});
}

} // namespace
