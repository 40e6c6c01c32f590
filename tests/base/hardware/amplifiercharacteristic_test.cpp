#include <base/hardware/amplifiercharacteristic.h>
#include <tests/support/logcapture.h>

#include <gtest/gtest.h>

#include <QStringList>

#include <climits>
#include <cmath>
#include <limits>

using namespace Lzk;
using ChannelData = AmplifierCharacteristic::ChannelData;

namespace {

QMap<double, double> powers(std::initializer_list<std::pair<double, double>> points)
{
    QMap<double, double> map;
    for (const auto &[loadOhm, powerW] : points)
        map.insert(loadOhm, powerW);
    return map;
}

const ChannelData D1{powers({{8, 245}, {4, 490}, {2.7, 725}}), 2, 26, 10.85};
const ChannelData D2{powers({{8, 900}, {4, 1050}}), 4, 32, 10.85};
const ChannelData D3{powers({{8, 400}, {4, 800}}), 4, 26, 12.06};
const ChannelData D5{powers({{8, 1550}, {4, 2000}}), 4, 32, 12.06};
const ChannelData D6{powers({{8, 1550}}), 8, 32, 12.06};
const ChannelData D11{D1.powerTable, 2, 26, -0.92};
const ChannelData D12{powers({{1, 10000}}), 1, 26, 12};
const ChannelData D13{{}, 0, 0, 18.02};
const ChannelData None{};

ExtendedBridgingMode mode(qint32 number)
{
    return ExtendedBridgingMode{number, {}};
}

ExtendedBridgingMode custom(const QList<HwOutRoute> &routing)
{
    return ExtendedBridgingMode{ExtendedBridgingMode::CustomRouting, routing};
}

AmplifierCharacteristic amp(int type, qint32 modeNumber = 0)
{
    return AmplifierCharacteristic(DeviceTypeId{type}, mode(modeNumber));
}

} // namespace

TEST(AmplifierCharacteristic, powerFollowsTableAndConductanceLine)
{
    struct Row {
        int type;
        qint32 mode;
        int channel;
        double loadOhm;
        double powerW;
    };
    const Row rows[] = {
        // D1
        {128, 0, 0, 16, 122.5},
        {128, 0, 0, 8, 245},
        {128, 0, 1, 6, 326.667},
        {128, 0, 0, 3, 652.692},
        {128, 0, 0, 2.7, 725},
        {128, 0, 0, 2, 978.077},
        // D9
        {156, 0, 0, 3, 1080},
        {156, 0, 1, 2.3, 1050.932},
        // D2 on the bridged pair
        {128, 1, 0, 8, 900},
        {128, 1, 0, 4, 1050},
        // D12, one point: constant voltage
        {176, 0, 0, 2, 5000},
        {176, 0, 7, 0.5, 20000},
        // No power table or no channel
        {134, 0, 0, 8, 0},
        {131, 1, 0, 8, 0},
        {128, 0, 2, 8, 0},
        {128, 0, -1, 8, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "type " << row.type << " mode " << row.mode
                                        << " channel " << row.channel << " at " << row.loadOhm);
        EXPECT_NEAR(amp(row.type, row.mode).power(row.channel, row.loadOhm), row.powerW, 5e-4);
    }
}

TEST(AmplifierCharacteristic, powerIntoShortOrInvalidLoadIsZeroWithWarning)
{
    for (double loadOhm : {0.0, -0.0, -4.0, std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(loadOhm);
        for (int type : {128, 176}) {
            const ZkTest::LogCapture warnings;
            const double powerW = amp(type).power(0, loadOhm);
            EXPECT_EQ(powerW, 0.0);
            ASSERT_EQ(warnings.warnings().size(), 1);
            EXPECT_TRUE(warnings.warnings().first().contains(QStringLiteral("ohm")));
        }
    }
    // A module without a power table answers 0 without complaining.
    const ZkTest::LogCapture warnings;
    EXPECT_EQ(amp(134).power(0, 0.0), 0.0);
    EXPECT_TRUE(warnings.warnings().isEmpty());
}

TEST(AmplifierCharacteristic, channelsPerModuleAndMode)
{
    struct Row {
        int type;
        qint32 mode;
        QList<ChannelData> channels;
    };
    const QList<Row> rows = {
        {128, 0, {D1, D1}},
        {133, 1, {D2}},
        {128, 2, {}}, // unsupported, kept by the constructor
        {132, 0, {D5, D3, D3}},
        {132, 1, {D5, D6}},
        {136, 0, {D1, D1, D1, D1}},
        {136, 1, {D2, D1, D1}},
        {136, 2, {D1, D1, D2}},
        {136, 3, {D2, D2}},
        {142, 1, {None, D1}}, // no entry for the pair [0, 1]
        {155, 0, {D1, D1, D1, D11}},
        {155, 1, {D2, D1, D11}},
        {155, 2, {D1, D1, None}},
        {155, 3, {D2, None}},
        {131, 1, {None}},
        {130, 9, {D5}}, // single-output modules ignore the mode
        {176, 3, {D12}},
        {176, 5, {D12}},
        {177, 0, {}}, // user-configurable, but no description
        {134, 0, {D13}},
        {64, 0, {}},
        {1025, 0, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "type " << row.type << " mode " << row.mode);
        const AmplifierCharacteristic characteristic = amp(row.type, row.mode);
        EXPECT_EQ(characteristic.channels(), row.channels);
        EXPECT_EQ(characteristic.bridgingMode(), mode(row.mode));
    }
}

TEST(AmplifierCharacteristic, setModuleTypeFallsBackToModeZero)
{
    AmplifierCharacteristic characteristic = amp(128);

    characteristic.setModuleType(DeviceTypeId{131}, mode(1));
    EXPECT_EQ(characteristic.bridgingMode(), mode(1));
    EXPECT_EQ(characteristic.channels(), QList<ChannelData>{None});
    EXPECT_EQ(characteristic.power(0, 8), 0.0);
    EXPECT_TRUE(characteristic.isUserAmp());
    EXPECT_FALSE(characteristic.isUserDac());

    const ExtendedBridgingMode routed = custom({{1, false}, {0, false}});
    characteristic.setModuleType(DeviceTypeId{135}, routed);
    EXPECT_EQ(characteristic.bridgingMode(), routed); // custom routing is supported anywhere
    characteristic.setModuleType(DeviceTypeId{135}, mode(1));
    EXPECT_EQ(characteristic.bridgingMode(), mode(0));
    EXPECT_TRUE(characteristic.channels().isEmpty());
    EXPECT_TRUE(characteristic.isUserDac());
    EXPECT_TRUE(characteristic.isUserAmp());
    EXPECT_EQ(characteristic.nOutputs(), 0);

    characteristic.setModuleType(DeviceTypeId{128}, custom({}));
    EXPECT_EQ(characteristic.bridgingMode(), mode(0));
    EXPECT_EQ(characteristic.channels(), (QList<ChannelData>{D1, D1}));

    EXPECT_TRUE(AmplifierCharacteristic::isBridgingModeSupportedForDevice(DeviceTypeId{136}, mode(3)));
    EXPECT_FALSE(AmplifierCharacteristic::isBridgingModeSupportedForDevice(DeviceTypeId{128}, mode(2)));
    EXPECT_FALSE(AmplifierCharacteristic::isBridgingModeSupportedForDevice(DeviceTypeId{128}, mode(5)));
    EXPECT_TRUE(AmplifierCharacteristic::isBridgingModeSupportedForDevice(DeviceTypeId{140}, mode(-1)));
    EXPECT_FALSE(AmplifierCharacteristic::isBridgingModeSupportedForDevice(DeviceTypeId{64}, mode(0)));
}

TEST(AmplifierCharacteristic, routingPerModuleAndMode)
{
    const HwOutRoute none{-1, false};
    auto out = [](qint32 source) { return HwOutRoute{source, false}; };
    auto inv = [](qint32 source) { return HwOutRoute{source, true}; };
    struct Row {
        int type;
        qint32 mode;
        QList<HwOutRoute> routing;
    };
    const QList<Row> rows = {
        {150, 1, {out(0), inv(0)}},
        {132, 1, {out(0), out(1), inv(1)}},
        {157, 1, {out(0), inv(0), out(1), out(2)}},
        {157, 2, {out(0), out(1), out(2), inv(2)}},
        {151, 0, {out(0), out(1), none, out(2)}},
        {144, 1, {out(0), inv(0), none, out(1)}},
        {149, 1, {out(0), out(1), out(2), inv(2)}},
        {149, 2, {}},
        {146, 3, {out(0)}},
        {176, 0, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "type " << row.type << " mode " << row.mode);
        EXPECT_EQ(amp(row.type, row.mode).hwOutRouting(), row.routing);
    }
    const QList<HwOutRoute> routing = {inv(1), out(0)};
    EXPECT_EQ(AmplifierCharacteristic(DeviceTypeId{130}, custom(routing)).hwOutRouting(), routing);
}

TEST(AmplifierCharacteristic, customRouting)
{
    {
        const ZkTest::LogCapture warnings;
        const AmplifierCharacteristic characteristic(
            DeviceTypeId{136}, custom({{0, false}, {0, true}, {2, false}, {3, false}}));
        EXPECT_EQ(characteristic.channels(), (QList<ChannelData>{D2, None, D1, D1}));
        EXPECT_EQ(warnings.warnings(), QStringList{QStringLiteral("Out # 1 missing in routing!")});
    }
    // Outputs in parallel take the description of the first of them.
    EXPECT_EQ(AmplifierCharacteristic(DeviceTypeId{155}, custom({{-1, false}, {0, true},
                                                                 {1, false}, {0, true}}))
                  .channels(),
              (QList<ChannelData>{D1, D1}));
    // A bridged triple has no description.
    EXPECT_EQ(AmplifierCharacteristic(DeviceTypeId{136}, custom({{0, false}, {0, true}, {0, false}}))
                  .channels(),
              QList<ChannelData>{None});
    const AmplifierCharacteristic unrouted(DeviceTypeId{136}, custom({{-1, false}, {-1, true}}));
    EXPECT_TRUE(unrouted.channels().isEmpty());
    EXPECT_TRUE(unrouted.isUserDac());
}

TEST(AmplifierCharacteristic, userConfigurableModulesAnswerWithTheirSingleChannel)
{
    struct Row {
        int type;
        double dacOutDbu;
    };
    for (const Row &row : {Row{134, 18.02}, Row{72, 10.0}, Row{65, 7.55}}) {
        SCOPED_TRACE(row.type);
        const AmplifierCharacteristic characteristic = amp(row.type);
        EXPECT_TRUE(characteristic.isUserAmp());
        EXPECT_FALSE(characteristic.isUserDac());
        EXPECT_TRUE(characteristic.isNOutputsUserConfigurable());
        for (int channel : {0, 1, 7, -1}) {
            EXPECT_EQ(characteristic.minImpedance(channel), 0.0);
            EXPECT_EQ(characteristic.dacOut_dBu(channel), row.dacOutDbu);
        }
    }

    const AmplifierCharacteristic big = amp(176);
    EXPECT_FALSE(big.isUserAmp());
    EXPECT_EQ(big.minImpedance(3), 1.0);
    EXPECT_EQ(big.voltageGain_dB(-2), 26.0);
    EXPECT_EQ(big.nOutputs(), 1);

    const AmplifierCharacteristic fixed = amp(128);
    EXPECT_FALSE(fixed.isNOutputsUserConfigurable());
    EXPECT_EQ(fixed.minImpedance(1), 2.0);
    EXPECT_EQ(fixed.minImpedance(2), 0.0);
    EXPECT_EQ(fixed.voltageGain_dB(2), 0.0);
    EXPECT_EQ(fixed.nOutputs(), 2);
    EXPECT_EQ(fixed.nOutputsMax(), INT_MAX);

    const AmplifierCharacteristic dsp = amp(64);
    EXPECT_EQ(dsp.nOutputs(), 6);
    EXPECT_TRUE(dsp.channels().isEmpty());
    EXPECT_EQ(amp(154).nOutputsMax(), 4);
    EXPECT_FALSE(amp(137).isNOutputsUserConfigurable());
}

TEST(AmplifierCharacteristic, maximumVoltage)
{
    EXPECT_NEAR(amp(128).maxV(0), 2.286, 1e-3);
    EXPECT_NEAR(amp(176).maxV(0), 3.084, 1e-3);
    // No channel: DAC level 0 dBu.
    EXPECT_NEAR(amp(128).maxV(5), 0.7746 / 1.1817, 1e-12);
    EXPECT_NEAR(amp(137).maxV(0), 0.7746, 1e-12);

    for (int type : {65, 128, 133, 135, 136, 138, 153, 155, 157})
        EXPECT_EQ(amp(type).maxVCorrection(), 1.1817) << type;
    for (int type : {64, 72, 127, 134, 137, 154, 158, 176})
        EXPECT_EQ(amp(type).maxVCorrection(), 1.0) << type;
}

TEST(AmplifierCharacteristic, defaultAdcLevels)
{
    struct Row {
        int type;
        double dBu;
    };
    const Row rows[] = {{64, 0},     {72, 0},      {65, -0.15}, {134, 28.47}, {154, 29.8},
                        {176, 23},   {177, 23},    {257, 24.2}, {1025, 24.2}, {273, 28.15},
                        {128, 22.88}, {999, 22.88}};
    for (const Row &row : rows)
        EXPECT_EQ(amp(row.type).adcInDefault_dBu(), row.dBu) << row.type;
}

TEST(AmplifierCharacteristic, inputs)
{
    using I = Inputtype;
    EXPECT_EQ(amp(154).availableInputs(true),
              (QList<Inputtype>{I::User1, I::Analog1, I::Analog2, I::AnalogSum, I::Analog3,
                                I::Analog4, I::AnalogSum34, I::Aes1, I::Aes2, I::AesSum, I::Aes3,
                                I::Aes4, I::AesSum34, I::Dante1, I::Dante2, I::DanteSum12,
                                I::Dante3, I::Dante4, I::DanteSum34}));
    EXPECT_EQ(amp(154).availableInputs(false).size(), 24);
    EXPECT_EQ(amp(64).availablePhysicalInputs(),
              (QList<Inputtype>{I::Analog1, I::Analog2, I::Dante1, I::Dante2, I::Dante3,
                                I::Dante4}));
    EXPECT_TRUE(amp(72).availablePhysicalInputs().isEmpty());
    EXPECT_EQ(amp(134).availableInputs(false), QList<Inputtype>{I::User1});
    EXPECT_EQ(amp(128).availablePhysicalInputs(),
              (QList<Inputtype>{I::Analog1, I::Analog2, I::AnalogDrc, I::Aes1, I::Aes2,
                                I::Dante1, I::Dante2, I::Dante3, I::Dante4}));
    EXPECT_EQ(amp(999).availableInputs(true),
              (QList<Inputtype>{I::User1, I::Analog1, I::Analog2, I::AnalogSum, I::AnalogDrc,
                                I::Aes1, I::Aes2, I::AesSum, I::Dante1, I::Dante2, I::DanteSum12,
                                I::Dante3, I::Dante4, I::DanteSum34}));
    EXPECT_EQ(amp(177).availableInputs(true), amp(176).availableInputs(false));
}

TEST(AmplifierCharacteristic, bridgingAndCombiningChecks)
{
    struct Row {
        int type;
        QList<int> outputs;
        bool bridged;
        bool combined;
    };
    const QList<Row> rows = {
        {143, {2, 3}, true, true},
        {143, {0, 1}, false, false}, // D7 and D8 differ
        {142, {0, 1}, false, false},
        {136, {0, 1, 2, 3}, false, true},
        {136, {2, 3}, true, true},
        {155, {2, 3}, false, false}, // DAC levels differ
        {155, {0, 1}, true, true},
        {142, {2, 3}, false, false}, // no entry [2]
        {132, {1, 2}, true, true},
        {132, {2, 1}, false, true},
        {176, {}, true, true},       // the user-configurable description
        {64, {0}, false, true},
        {64, {0, 1}, false, true},   // both missing: equal defaults
        {128, {}, false, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "type " << row.type << " outputs "
                                        << QDebug::toString(row.outputs).toStdString());
        EXPECT_EQ(AmplifierCharacteristic::mayBeBridged(DeviceTypeId{row.type}, row.outputs),
                  row.bridged);
        EXPECT_EQ(AmplifierCharacteristic::mayBeCombined(DeviceTypeId{row.type}, row.outputs),
                  row.combined);
    }
}

TEST(AmplifierCharacteristic, tableCoverageAndChannelDataEquality)
{
    const auto &table = AmplifierCharacteristic::ChannelDataByDevice;
    EXPECT_EQ(table.size(), 30);
    for (int type : {64, 135, 137, 154, 177})
        EXPECT_FALSE(table.contains(DeviceTypeId{type})) << type;
    EXPECT_EQ(table.value(DeviceTypeId{143}).keys(),
              (QList<QList<int>>{{0}, {1}, {2}, {2, 3}, {3}}));

    ChannelData withEmptyTable = D13;
    withEmptyTable.powerTable = QMap<double, double>();
    withEmptyTable.powerTable.insert(1.0, 1.0);
    withEmptyTable.powerTable.remove(1.0);
    EXPECT_EQ(withEmptyTable, D13);
    EXPECT_FALSE(D1 == D11);
    ChannelData nudged = D1;
    nudged.powerTable[4] = 490.0001;
    EXPECT_FALSE(nudged == D1);
}
