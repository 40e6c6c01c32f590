#include <base/core/littleendian.h>
#include <base/protocol/monitoring/monitoringdata.h>

#include <gtest/gtest.h>

#include <QRandomGenerator>

namespace {

using namespace Lzk;

QByteArray floats(std::initializer_list<float> values)
{
    QByteArray out;
    for (const float v : values) {
        char bytes[4];
        storeLe<float>(bytes, v);
        out.append(bytes, 4);
    }
    return out;
}

// A payload: marker 1, the counts, the directory of (type, block), then the levels.
QByteArray payload(int nInputs,
                   int nOutputs,
                   const QList<std::pair<int, QByteArray>> &blocks,
                   const QByteArray &levels)
{
    QByteArray out;
    out.append(char(1)).append(char(nInputs)).append(char(nOutputs)).append(char(blocks.size()));
    for (const auto &[type, block] : blocks)
        out.append(char(type)).append(char(block.size()));
    for (const auto &[type, block] : blocks)
        out.append(block);
    return out + levels;
}

QByteArray systemStatusBlock(int size = 32)
{
    QByteArray block(size, '\0');
    storeLe<quint32>(block.data(), (1u << 6) | (1u << 10) | (1u << 14));
    storeLe<quint16>(block.data() + 4, 1200);
    storeLe<quint16>(block.data() + 6, 3400);
    storeLe<quint16>(block.data() + 8, 230);
    storeLe<quint16>(block.data() + 14, 48);
    if (size > 19) {
        block[16] = char(0xF6);
        block[19] = char(85);
    }
    if (size > 20)
        block[20] = char(42);
    return block;
}

TEST(MonitoringData, levelsAndTheMarker)
{
    const QByteArray levels = floats({0.5f, 0.25f, 1.0f});
    const MonitoringData data(payload(2, 1, {}, levels));
    EXPECT_TRUE(data.isValid());
    EXPECT_EQ(data.inputLevels(), (QList<float>{0.5f, 0.25f}));
    EXPECT_EQ(data.outputLevels(), QList<float>{1.0f});
    EXPECT_EQ(data.inputBlockSize(), 8);
    EXPECT_EQ(data.outputBlockSize(), 4);

    QByteArray unmarked = payload(2, 1, {}, levels);
    unmarked[0] = '\0';
    EXPECT_FALSE(MonitoringData(unmarked).isValid());
    EXPECT_FALSE(MonitoringData(payload(2, 1, {}, levels.left(11))).isValid());
    EXPECT_FALSE(MonitoringData(QByteArray("\x01\x00\x00", 3)).isValid());
    EXPECT_FALSE(MonitoringData().isValid());

    // No extensions: every extension accessor gives its default.
    EXPECT_EQ(data.cpuWorkload(), 0);
    EXPECT_EQ(data.minPeakLimiterFactor(), -1.0f);
    EXPECT_EQ(data.extensionBlocksSize(), 0);
    EXPECT_EQ(data.temperature_degC(0), -1000);
    EXPECT_EQ(data.signalState(0), MonitoringData::Unavailable);
    EXPECT_EQ(data.signalStatePerHwi(0), MonitoringData::Unavailable);
    EXPECT_EQ(data.effHwiPerInput(0), 16);
}

TEST(MonitoringData, systemStatusBlock)
{
    const QByteArray load("\x11\x22\x33\x00", 4);
    const MonitoringData data(
        payload(1, 1, {{1, load}, {7, systemStatusBlock()}}, floats({0.1f, 0.2f})));
    ASSERT_TRUE(data.isValid());
    EXPECT_TRUE(data.hasExtension(7));
    EXPECT_EQ(data.temperature_degC(0), -10);
    EXPECT_EQ(data.temperature_degC(3), 85);
    EXPECT_EQ(data.fanSpeed_rpm(0), 1200);
    EXPECT_EQ(data.fanSpeed_rpm(1), 3400);
    EXPECT_EQ(data.voltage(0), 230);
    EXPECT_EQ(data.voltage(3), 48);
    EXPECT_EQ(data.cpuWorkload(), 42) << "block 7 wins over block 1";
    EXPECT_EQ(data.mem1Utilistion(), 0x22);
    EXPECT_EQ(data.mem2Utilistion(), 0x33);
    using Bit = tSystemStatusExtensionHeader::StatusBit;
    EXPECT_TRUE(data.systemStatusFlag(Bit::Temperature0Protected));
    EXPECT_FALSE(data.systemStatusFlag(Bit::Temperature1Protected));
    EXPECT_TRUE(data.systemStatusFlag(Bit::Fan0Alert));
    EXPECT_TRUE(data.systemStatusFlag(Bit::Temperature2Alert));
    EXPECT_EQ(data.inputLevels(), QList<float>{0.1f});
    EXPECT_EQ(data.outputLevels(), QList<float>{0.2f});

    // Indexes outside the block's fields give the defaults, not the neighbouring bytes.
    EXPECT_EQ(data.fanSpeed_rpm(2), 0);
    EXPECT_EQ(data.fanSpeed_rpm(-1), 0);
    EXPECT_EQ(data.voltage(4), 0);
    EXPECT_EQ(data.temperature_degC(4), -1000);
    EXPECT_EQ(data.temperature_degC(-1), -1000);
    EXPECT_FALSE(data.systemStatusFlag(Bit(32)));
}

TEST(MonitoringData, blocksShorterThanTheirMinimumCountAsAbsent)
{
    const QByteArray load("\x11\x22\x33\x00", 4);
    const MonitoringData data(payload(0, 0, {{1, load}, {7, systemStatusBlock(20)}}, {}));
    ASSERT_TRUE(data.isValid());
    EXPECT_TRUE(data.hasExtension(7));
    EXPECT_EQ(data.temperature_degC(0), -1000);
    EXPECT_EQ(data.fanSpeed_rpm(1), 0);
    EXPECT_EQ(data.cpuWorkload(), 0x11) << "falls back to block 1";

    const MonitoringData shortLimiter(payload(0, 0, {{2, QByteArray(15, '\x01')}}, {}));
    EXPECT_EQ(shortLimiter.minPeakLimiterFactor(), -1.0f);
    EXPECT_EQ(shortLimiter.thermoTemp(), 0);
}

TEST(MonitoringData, limiterBlock)
{
    QByteArray block = QByteArray("\x41\x37\x00\x02", 4) + floats({0.5f, 0.75f, 0.125f});
    const MonitoringData data(payload(0, 0, {{2, block}}, {}));
    EXPECT_EQ(data.thermoTemp(), 0x41);
    EXPECT_EQ(data.powerSupplyTemp(), 0x37);
    EXPECT_EQ(data.currentInputtype(), 2);
    EXPECT_EQ(data.minPeakLimiterFactor(), 0.5f);
    EXPECT_EQ(data.minThermoLimiterFactor(), 0.75f);
    EXPECT_EQ(data.minPowerLimiterFactor(), 0.125f);
}

TEST(MonitoringData, signalSummaryBlocksFollowTheLevels)
{
    const QByteArray levels = floats({0.1f, 0.2f});
    const QByteArray signalBits("\x08\x08\x00\x00\x00\x00\x00\x00", 8);
    EXPECT_FALSE(MonitoringData(payload(0, 2, {{4, signalBits}}, levels)).isValid());

    const QByteArray summaries = floats({0.9f, 1.0f}) + QByteArray("\x05\x00\x00\x00", 4)
                                 + floats({0.5f, 0.98f}) + QByteArray("\x07\xff\xff\xff", 4);
    const MonitoringData data(payload(0, 2, {{4, signalBits}}, levels + summaries));
    ASSERT_TRUE(data.isValid());
    EXPECT_EQ(data.extensionBlocksSize(), 24);
    const tSignalSummaryExtensionBlock second = data.signalSummaryExtensionBlock(1);
    EXPECT_EQ(second.limiterFactor1, 0.5f);
    EXPECT_EQ(second.limiterFactor2, 0.98f);
    EXPECT_EQ(second.meterLevel, 7);
    EXPECT_EQ(data.signalSummaryExtensionBlock(0).meterLevel, 5);
    EXPECT_EQ(data.signalSummaryExtensionBlock(2), tSignalSummaryExtensionBlock{});
    EXPECT_EQ(data.signalSummaryExtensionBlock(-1), tSignalSummaryExtensionBlock{});

    // Bits of input 3: signal and clip give Clipped, signal alone Signal.
    EXPECT_EQ(data.signalState(3), MonitoringData::Clipped);
    EXPECT_EQ(data.signalState(2), MonitoringData::NoSignal);
    EXPECT_EQ(data.signalState(8), MonitoringData::Unavailable) << "block 4 covers inputs 0 to 7";
    const QByteArray signalOnly("\x08\x00\x00\x00\x00\x00\x00\x00", 8);
    EXPECT_EQ(MonitoringData(payload(0, 0, {{4, signalOnly}}, {})).signalState(3),
              MonitoringData::Signal);
}

TEST(MonitoringData, hardwareInputBlocks)
{
    QByteArray small(20, '\0');
    storeLe<quint32>(small.data(), 1u << 20);
    storeLe<quint32>(small.data() + 4, 1u << 31);
    for (int i = 0; i < 8; ++i)
        small[8 + i] = char(i + 100);
    QByteArray large(32, '\0');
    storeLe<quint32>(large.data() + 4, 1u << 2);
    for (int i = 0; i < 16; ++i)
        large[8 + i] = char(i + 200);

    const MonitoringData both(payload(0, 0, {{8, large}, {6, small}}, {}));
    EXPECT_EQ(both.effHwiPerInput(9), 16) << "block 6 answers alone";
    EXPECT_EQ(both.effHwiPerInput(7), 107);
    EXPECT_EQ(both.signalStatePerHwi(20), MonitoringData::Signal);
    EXPECT_EQ(both.signalStatePerHwi(31), MonitoringData::Clipped);
    EXPECT_EQ(both.signalStatePerHwi(2), MonitoringData::NoSignal);
    EXPECT_EQ(both.signalStatePerHwi(32), MonitoringData::Unavailable);

    const MonitoringData largeOnly(payload(0, 0, {{8, large}}, {}));
    EXPECT_EQ(largeOnly.effHwiPerInput(9), 209);
    EXPECT_EQ(largeOnly.effHwiPerInput(16), 16);
    EXPECT_EQ(largeOnly.signalStatePerHwi(2), MonitoringData::Clipped);
}

TEST(MonitoringData, thresholdBitsPreferTheLargeBlock)
{
    QByteArray small(8, '\0');
    storeLe<quint32>(small.data(), 0x1);
    storeLe<quint32>(small.data() + 4, 0x2);
    QByteArray large(12, '\0');
    storeLe<quint32>(large.data(), 0x4);
    storeLe<quint32>(large.data() + 4, 0x8);
    storeLe<quint32>(large.data() + 8, 0x80000000);

    const MonitoringData smallOnly(payload(0, 0, {{3, small}}, {}));
    EXPECT_TRUE(smallOnly.isOmcAboveThreshold(0));
    EXPECT_TRUE(smallOnly.isCompressorAboveThreshold(1));
    EXPECT_FALSE(smallOnly.isCompressorOutAboveThreshold(31));

    const MonitoringData both(payload(0, 0, {{3, small}, {5, large}}, {}));
    EXPECT_FALSE(both.isOmcAboveThreshold(0));
    EXPECT_TRUE(both.isOmcAboveThreshold(2));
    EXPECT_TRUE(both.isCompressorAboveThreshold(3));
    EXPECT_TRUE(both.isCompressorOutAboveThreshold(31));
    // Bit 32 is no bit of the word; it does not wrap to bit 0.
    EXPECT_FALSE(both.isCompressorOutAboveThreshold(63));
    EXPECT_FALSE(smallOnly.isOmcAboveThreshold(32));
    EXPECT_FALSE(smallOnly.isOmcAboveThreshold(-32));
}

TEST(MonitoringData, directoryEntriesReplaceEarlierOnesOfTheSameType)
{
    const MonitoringData data(payload(
        1,
        0,
        {{1, QByteArray("\x05\x00\x00\x00", 4)}, {1, QByteArray("\x09\x00\x00\x00\x00", 5)}},
        floats({0.5f})));
    ASSERT_TRUE(data.isValid());
    EXPECT_EQ(data.cpuWorkload(), 9);
    EXPECT_EQ(data.inputLevels(), QList<float>{0.5f}) << "both blocks still take their room";
}

// Counts and offsets come from the device: whatever arrives, no accessor reads outside the
// payload (run under the address sanitizer) and results stay within their ranges.
TEST(MonitoringData, arbitraryPayloadsStayInsideTheirBytes)
{
    QRandomGenerator random(28);
    for (int round = 0; round < 100'000; ++round) {
        // Mostly well-formed heads with random blocks, cut at a random length.
        QByteArray bytes(int(random.bounded(4, 160)), '\0');
        for (char &b : bytes)
            b = char(random.bounded(256));
        bytes[1] = char(random.bounded(8));
        bytes[2] = char(random.bounded(8));
        bytes[3] = char(random.bounded(10));
        for (int i = 0; i < quint8(bytes[3]) && 5 + 2 * i < bytes.size(); ++i) {
            bytes[4 + 2 * i] = char(random.bounded(1, 10));
            bytes[5 + 2 * i] = char(random.bounded(40));
        }
        const MonitoringData data(bytes.left(random.bounded(bytes.size() + 1)));

        const int nIn = data.inputLevels().size();
        const int nOut = data.outputLevels().size();
        ASSERT_LE(4 * nIn, data.inputBlockSize());
        ASSERT_LE(4 * nOut, data.outputBlockSize());
        int sum = data.cpuWorkload() + data.mem1Utilistion() + data.mem2Utilistion()
                  + data.thermoTemp() + data.powerSupplyTemp() + data.currentInputtype();
        float factors = data.minPeakLimiterFactor() + data.minThermoLimiterFactor()
                        + data.minPowerLimiterFactor();
        for (int i = -1; i <= 300; ++i) {
            sum += data.fanSpeed_rpm(i) + data.voltage(i) + data.temperature_degC(i)
                   + data.isOmcAboveThreshold(i) + data.isCompressorAboveThreshold(i)
                   + data.isCompressorOutAboveThreshold(i) + data.signalState(i)
                   + data.signalStatePerHwi(i) + data.effHwiPerInput(i)
                   + data.systemStatusFlag(tSystemStatusExtensionHeader::StatusBit(quint8(i)))
                   + data.signalSummaryExtensionBlock(i).meterLevel;
            factors += data.signalSummaryExtensionBlock(i).limiterFactor1;
            if (i >= 4) {
                ASSERT_EQ(data.temperature_degC(i), -1000);
                ASSERT_EQ(data.voltage(i), 0);
            }
            if (i >= 32 || i < 0) {
                ASSERT_EQ(data.signalStatePerHwi(i), MonitoringData::Unavailable);
            }
            if (i >= 16 || i < 0) {
                ASSERT_EQ(data.effHwiPerInput(i), MonitoringData::noHardwareInput);
            }
            if (i >= nOut || i < 0) {
                ASSERT_EQ(data.signalSummaryExtensionBlock(i), tSignalSummaryExtensionBlock{});
            }
        }
        volatile float sink = float(sum) + factors; // keeps every call
        (void)sink;
    }
}

} // namespace
