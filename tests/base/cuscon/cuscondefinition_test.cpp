#include "cusconfixture.h"

#include <base/binary/binaryerrors.h>
#include <base/binary/cuscon/cusconrecords.h>
#include <base/core/recordcodec.h>
#include <base/cuscon/definition/cuscondefinition.h>

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <algorithm>
#include <tests/support/exceptionmessage.h>

namespace {

using namespace Lzk;
using ZkTest::CusConTest;
using ZkTest::messageOf;

using ZkTest::devA;
using ZkTest::devB;

const TIAddr outputGain{"device", "output", 2, "gain"};

CusConCtlDefinition control(const std::string &name,
                            CusConCtlType type,
                            std::vector<CusConConnection> connections = {},
                            const CusConEqValue &eq = {})
{
    return {name, type, std::move(connections), eq};
}

// The record a device lists for the definition.
tCusConInfoWithName listed(const CusConDefinition &definition)
{
    tCusConInfoWithName info;
    info.info = definition.infoStruct();
    info.name = textField<tCusConInfoWithName::nameSize>(definition.displayName().toStdString());
    return info;
}

std::vector<CusConConnection> sorted(std::vector<CusConConnection> connections)
{
    std::sort(connections.begin(), connections.end());
    return connections;
}

class CusConDefinitionTest : public CusConTest
{
protected:
    // A gain with two connections to A and one to B, an EQ of three bands connected to B only,
    // and a mute on A.
    static CusConDefinition twoDevices()
    {
        CusConDefinition definition(QStringLiteral("Stage"), QColor(0x12, 0x34, 0x56), "stage-1");
        definition.addControl(control("Main",
                                      CusConCtlType::Gain,
                                      {{devA, outputGain},
                                       {devB, TIAddr{"device", "input", 1, "gain"}},
                                       {devA, TIAddr{"device", "output", 3, "gain"}}}));
        definition.addControl(control(
            "Tone", CusConCtlType::EqParametric, {{devB, TIAddr{"device", "input", 0}}}, eqOf(3)));
        definition.addControl(
            control("Quiet", CusConCtlType::Mute, {{devA, TIAddr{"device", "output", 0, "mute"}}}));
        return definition;
    }

    QByteArray header(const char *name, CusConCtlType type, int nConnections, int nBands) const
    {
        tCusConCtlHeader h;
        h.name = textField<tCusConCtlHeader::nameSize>(name);
        h.type = type;
        h.nConnections = quint8(nConnections);
        h.nEqBands = quint8(nBands);
        return recordBytes(h);
    }
    static QByteArray trailer(const char *name, QRgb rgb)
    {
        QByteArray out;
        RecordWriter writer(out);
        writer(textField<tCusConInfoWithName::nameSize>(name), tCusConColour{rgb});
        return out;
    }
};

TEST_F(CusConDefinitionTest, identityFromConstructors)
{
    const CusConDefinition fresh(QStringLiteral("Fresh"), QColor(), QByteArray());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Za-z0-9+/]{22}$"))
                    .match(QString::fromLatin1(fresh.id()))
                    .hasMatch())
        << fresh.id().toStdString();
    EXPECT_NE(fresh.id(), CusConDefinition(QStringLiteral("Fresh"), QColor(), {}).id());

    const CusConDefinition cut(QStringLiteral("Cut"), QColor(), QByteArray("abc\0def", 7));
    EXPECT_EQ(cut.id(), "abc");
    EXPECT_EQ(cut.technicalName(), QStringLiteral("Cut (abc)"));

    tCusConInfoWithName info;
    info.info.nDevicesInvolved = 3;
    info.info.setId(QStringLiteral("listed"));
    info.info.trailerSize = 32;
    info.name = textField<32>("Front fill");
    const CusConDefinition fromList(info);
    EXPECT_EQ(fromList.id(), "listed");
    EXPECT_EQ(fromList.displayName(), QStringLiteral("Front fill"));
    EXPECT_EQ(fromList.nDevicesInvolved(), 3);
    EXPECT_EQ(fromList.trailerSize(), 32);
    EXPECT_FALSE(fromList.displayColour().isValid());
    EXPECT_TRUE(fromList.isConsistent());
    EXPECT_TRUE(fromList.controls().empty());
}

TEST_F(CusConDefinitionTest, deviceFormOfOneDevice)
{
    CusConDefinition definition(QStringLiteral("Hall"), QColor(0x11, 0x22, 0x33), "hall");
    definition.addControl(control(
        "Level", CusConCtlType::Gain, {{devA, outputGain}, {devA, TIAddr{"device", "input", 5}}}));
    definition.addControl(control(
        "Eq", CusConCtlType::EqParametric, {{devB, TIAddr{"device", "input", 0}}}, eqOf(3)));

    const QByteArray data = definition.dataForDevice(devA, *s_converter);
    ASSERT_EQ(data.size(), 28 + 16 + 28 + 36 + 36);
    EXPECT_EQ(data.first(28), header("Level", CusConCtlType::Gain, 2, 0));
    // Last level first: gain (4) index 0, then output (2) index 2; pairs 2 and 3 zero.
    EXPECT_EQ(data.sliced(28, 8).toHex(), "0400020200000000");
    EXPECT_EQ(data.sliced(36, 8).toHex(), "0105000000000000");
    // A control with connections to other devices only still has its header.
    EXPECT_EQ(data.sliced(44, 28), header("Eq", CusConCtlType::EqParametric, 0, 3));
    EXPECT_EQ(data.sliced(72, 36), s_converter->convertCusConEqValueToBinary(eqOf(3)));
    EXPECT_EQ(data.last(36), trailer("Hall", 0xFF112233));
    EXPECT_EQ(data.last(4).toHex(), "332211ff");

    const tCusConInfo info = definition.infoStruct();
    EXPECT_EQ(info.nDevicesInvolved, 2);
    EXPECT_EQ(info.trailerSize, 36);
    EXPECT_EQ(textOfField(info.id), "hall");
}

TEST_F(CusConDefinitionTest, longNamesFillTheirFieldsAndReadBackCut)
{
    const std::string ctlName(30, 'c');
    const QString displayName(40, QLatin1Char('d'));
    CusConDefinition definition(displayName, QColor(Qt::red), "long");
    definition.addControl(control(ctlName, CusConCtlType::Delay, {{devA, outputGain}}));

    const QByteArray data = definition.dataForDevice(devA, *s_converter);
    EXPECT_EQ(data.first(24), QByteArray(24, 'c'));
    EXPECT_EQ(data.at(24), char(CusConCtlType::Delay));
    EXPECT_EQ(data.last(36).first(32), QByteArray(32, 'd'));

    CusConDefinition readBack(listed(definition));
    readBack.readBackFromDevice(devA, data, *s_converter);
    EXPECT_TRUE(readBack.isConsistent());
    EXPECT_EQ(readBack.displayName(), QString(32, QLatin1Char('d')));
    ASSERT_EQ(readBack.controls().size(), 1u);
    EXPECT_EQ(readBack.controls().front().name, std::string(24, 'c'));

    // The program's own definition compares only what a device keeps.
    definition.readBackFromDevice(devA, data, *s_converter);
    EXPECT_TRUE(definition.isConsistent());
}

TEST_F(CusConDefinitionTest, devicesTogetherRebuildTheDefinition)
{
    const CusConDefinition original = twoDevices();
    EXPECT_EQ(original.nDevicesInvolved(), 2);

    CusConDefinition readBack(listed(original));
    readBack.readBackFromDevice(devA, original.dataForDevice(devA, *s_converter), *s_converter);
    EXPECT_TRUE(readBack.isCompleteForDevice(devA));
    EXPECT_FALSE(readBack.isCompleteForDevice(devB));
    readBack.readBackFromDevice(devB, original.dataForDevice(devB, *s_converter), *s_converter);
    // Reading a device again replaces its connections.
    readBack.readBackFromDevice(devA, original.dataForDevice(devA, *s_converter), *s_converter);

    EXPECT_TRUE(readBack.isConsistent());
    EXPECT_EQ(readBack.dataSources(), (std::set<quint32>{devA, devB}));
    EXPECT_EQ(readBack.displayColour(), QColor(0x12, 0x34, 0x56));
    ASSERT_EQ(readBack.controls().size(), original.controls().size());
    for (size_t i = 0; i < original.controls().size(); ++i) {
        SCOPED_TRACE(i);
        const CusConCtlDefinition &want = original.controls()[i];
        const CusConCtlDefinition &got = readBack.controls()[i];
        EXPECT_EQ(got.name, want.name);
        EXPECT_EQ(got.type, want.type);
        EXPECT_EQ(sorted(got.connections), sorted(want.connections));
        EXPECT_EQ(got.defaultValueEq.nBands(), want.defaultValueEq.nBands());
    }
    // Byte for byte, default EQ included.
    for (const quint32 device : {devA, devB}) {
        EXPECT_EQ(readBack.dataForDevice(device, *s_converter),
                  original.dataForDevice(device, *s_converter));
    }
}

TEST_F(CusConDefinitionTest, contradictingDeviceLeavesItInconsistent)
{
    const QByteArray gainA = header("Main", CusConCtlType::Gain, 0, 0);
    const QByteArray rest = header("Tone", CusConCtlType::EqParametric, 0, 3)
                            + s_converter->convertCusConEqValueToBinary(eqOf(3))
                            + header("Quiet", CusConCtlType::Mute, 0, 0);
    const QByteArray tail = trailer("Stage", 0xFF123456);
    const struct Case
    {
        const char *name;
        QByteArray data;
    } cases[] = {
        {"one control more", gainA + rest + header("Extra", CusConCtlType::Gain, 0, 0) + tail},
        {"one control less",
         gainA + header("Tone", CusConCtlType::EqParametric, 0, 3)
             + s_converter->convertCusConEqValueToBinary(eqOf(3)) + tail},
        {"other name", header("Master", CusConCtlType::Gain, 0, 0) + rest + tail},
        {"other type", header("Main", CusConCtlType::Delay, 0, 0) + rest + tail},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CusConDefinition definition = twoDevices();
        definition.readBackFromDevice(devB, c.data, *s_converter);
        EXPECT_FALSE(definition.isConsistent());
        EXPECT_EQ(definition.controls().size(), 3u);
    }

    // Once inconsistent, a good device does not make it consistent again.
    CusConDefinition definition = twoDevices();
    definition.readBackFromDevice(devB, cases[0].data, *s_converter);
    definition.readBackFromDevice(
        devA, twoDevices().dataForDevice(devA, *s_converter), *s_converter);
    EXPECT_FALSE(definition.isConsistent());
}

TEST_F(CusConDefinitionTest, trailerMismatchesThrowAndMarkIt)
{
    const QByteArray controls = twoDevices().dataForDevice(devA, *s_converter).chopped(36);
    {
        CusConDefinition definition = twoDevices();
        EXPECT_EQ(messageOf<TreeImportFailure>([&] {
                      definition.readBackFromDevice(
                          devA, controls + trailer("Stagger", 0xFF123456), *s_converter);
                  }),
                  QStringLiteral("Display name mismatch in CusConDefinition: Stagger vs. Stage"));
        EXPECT_FALSE(definition.isConsistent());
        // What was merged before stays.
        EXPECT_TRUE(definition.isCompleteForDevice(devA));
    }
    {
        CusConDefinition definition = twoDevices();
        EXPECT_EQ(
            messageOf<TreeImportFailure>([&] {
                definition.readBackFromDevice(
                    devA, controls + trailer("Stage", 0xFFABCDEF), *s_converter);
            }),
            QStringLiteral("Display colour mismatch in CusConDefinition: #abcdef vs. #123456"));
        EXPECT_FALSE(definition.isConsistent());
    }
}

TEST_F(CusConDefinitionTest, shortTrailerSizeReadsNoColour)
{
    tCusConInfoWithName info = listed(twoDevices());
    info.info.trailerSize = 32;
    const QByteArray data = twoDevices().dataForDevice(devA, *s_converter).chopped(4);
    CusConDefinition definition(info);
    definition.readBackFromDevice(devA, data, *s_converter);
    EXPECT_TRUE(definition.isConsistent());
    EXPECT_EQ(definition.controls().size(), 3u);
    EXPECT_FALSE(definition.displayColour().isValid());
}

// Definition data comes from the device and is not trusted: every count against the bytes.
TEST_F(CusConDefinitionTest, hostileDataFailsWithoutInventingControls)
{
    const QByteArray tail = trailer("Stage", 0xFF123456);
    const QByteArray eqBytes = s_converter->convertCusConEqValueToBinary(eqOf(1));
    const struct Case
    {
        const char *name;
        QByteArray data;
        QString message;
        bool consistent;
        size_t nControls;
    } cases[] = {
        {"empty",
         {},
         QStringLiteral(
             "Failed parsing binary data: Tried reading 32 bytes, but only 0 bytes left"),
         true,
         0},
        {"shorter than the trailer",
         header("Ghost", CusConCtlType::Gain, 0, 0) + QByteArray(2, 'x'),
         QStringLiteral("Failed parsing binary data: Tried reading 32 bytes, but only 30 bytes "
                        "left"),
         true,
         0},
        {"colour cut off",
         tail.first(34),
         QStringLiteral("Failed parsing binary data: Tried reading 4 bytes, but only 2 bytes left"),
         true,
         0},
        {"connections beyond the data",
         header("Main", CusConCtlType::Gain, 200, 0) + QByteArray(16, '\0') + tail,
         QStringLiteral("Inconsistent CusCon definition: too many local connections claimed"),
         false,
         1},
        {"EQ bands beyond the data",
         header("Tone", CusConCtlType::EqParametric, 0, 20) + eqBytes + tail,
         QStringLiteral("Failed parsing binary data: Tried reading 12 bytes, but only 0 bytes "
                        "left"),
         true,
         1},
        {"bands on a gain",
         header("Main", CusConCtlType::Gain, 0, 2) + tail,
         QStringLiteral("nEqBands == 2 for type 0: not understood"),
         false,
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CusConDefinition definition(listed(twoDevices()));
        EXPECT_EQ(messageOf<Exception>(
                      [&] { definition.readBackFromDevice(devA, c.data, *s_converter); }),
                  c.message);
        EXPECT_EQ(definition.isConsistent(), c.consistent);
        EXPECT_EQ(definition.controls().size(), c.nControls);
    }
}

TEST_F(CusConDefinitionTest, addControlRefusesAddressesTheWireCannotCarry)
{
    CusConDefinition definition(QStringLiteral("Deep"), QColor(), "deep");
    const TIAddr fourLevels{"device", "output", 1, "eq", 2, "gain"};
    definition.addControl(control("Ok", CusConCtlType::Gain, {{devA, fourLevels}}));
    EXPECT_EQ(definition.nDevicesInvolved(), 1);

    const TIAddr fiveLevels{"device", "output", 1, "eq", 2, "gain", "active"};
    EXPECT_TRUE(ZkTest::thrownMessage<IllegalCusConDefinition>([&] {
        definition.addControl(control("Deep", CusConCtlType::Gain, {{devB, fiveLevels}}));
    }));
    EXPECT_EQ(definition.controls().size(), 1u);
    EXPECT_EQ(definition.nDevicesInvolved(), 1);

    // Four levels survive the trip.
    CusConDefinition readBack(listed(definition));
    readBack.readBackFromDevice(devA, definition.dataForDevice(devA, *s_converter), *s_converter);
    ASSERT_EQ(readBack.controls().size(), 1u);
    EXPECT_EQ(readBack.controls().front().connections.front().address, fourLevels);
}

TEST_F(CusConDefinitionTest, removeDeviceDropsItsConnections)
{
    CusConDefinition definition = twoDevices();
    EXPECT_TRUE(definition.containsAbsControls());
    definition.removeDevice(devA);
    EXPECT_EQ(definition.dataSources(), std::set<quint32>{devB});
    EXPECT_EQ(definition.nDevicesInvolved(), 2);
    for (const CusConCtlDefinition &ctl : definition.controls()) {
        for (const CusConConnection &connection : ctl.connections)
            EXPECT_EQ(connection.deviceUniqueId, devB);
    }
    EXPECT_EQ(definition.controls()[0].connections.size(), 1u);
}

TEST_F(CusConDefinitionTest, valuesAreCheckedAgainstTheControls)
{
    CusConDefinition eq4(QStringLiteral("Eq"), QColor(), "eq");
    eq4.addControl(control("Gain", CusConCtlType::Gain));
    eq4.addControl(control("Eq", CusConCtlType::EqParametric, {}, eqOf(4)));
    const CusConDefinition empty(QStringLiteral("E"), QColor(), "e");
    const CusConValue gain = zeroCusConValue(CusConCtlType::Gain, {});
    const auto eqValue = [](int nBands) {
        return CusConValue{CusConCtlType::EqParametric, QVariant::fromValue(eqOf(nBands)), false};
    };
    const struct Case
    {
        const char *name;
        const CusConDefinition &definition;
        CusConValues values;
        bool consistent;
    } cases[] = {
        {"empty with empty", empty, {}, true},
        {"zero values", eq4, eq4.buildZeroValues(), true},
        {"same band count", eq4, {false, {gain, eqValue(4)}}, true},
        {"fewer bands", eq4, {false, {gain, eqValue(3)}}, false},
        {"one value less", eq4, {false, {gain}}, false},
        {"types swapped", eq4, {false, {eqValue(4), gain}}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.definition.isConsistentWith(c.values), c.consistent);
    }
}

} // namespace
