#include <base/core/littleendian.h>
#include <base/device/devicedataextension.h>
#include <base/presettree/tiaddr.h>
#include <domain/resources/deviceresourcestate.h>

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <tests/base/devices/testdevices.h>
#include <tests/support/logcapture.h>

namespace {

using Lzk::TIAddr;
using Lzl::DeviceResourceState;

constexpr int recordLength = 66;
constexpr quint64 allBits = ~quint64(0);

// A type-5 record with the given 64-bit values at their byte offsets.
QByteArray resourceRecord(const QList<std::pair<int, quint64>> &values, int length = recordLength)
{
    QByteArray record(recordLength, '\0');
    record[0] = char(5);
    record[1] = char(length);
    for (const auto &[offset, value] : values)
        Lzk::storeLe<quint64>(record.data() + offset, value);
    return record.left(length);
}

// Other records around it, so that the record walk has to find it.
Lzk::DeviceDataExtension extensionWith(const QByteArray &record)
{
    QByteArray masterGain(6, '\0');
    masterGain[0] = char(3);
    masterGain[1] = char(6);
    return Lzk::DeviceDataExtension({masterGain + record + QByteArray::fromHex("0104aabb")});
}

TIAddr channel(const char *tag, int index)
{
    return TIAddr{"device", tag, index};
}

struct Answers
{
    bool controllable = false;
    bool delayOverflow = false;
    bool gainOverflow = false;
    bool biquadConflict = false;

    friend bool operator==(const Answers &, const Answers &) = default;
};

void PrintTo(const Answers &a, std::ostream *os)
{
    *os << "{controllable " << a.controllable << ", delay " << a.delayOverflow << ", gain "
        << a.gainOverflow << ", biquad " << a.biquadConflict << "}";
}

Answers answersFor(const DeviceResourceState &state, const TIAddr &address)
{
    return {state.isControllable(address),
            state.hasDelayOverflow(address),
            state.hasGainOverflow(address),
            state.hasBiquadConflict(address)};
}

class DeviceResourceStateTest : public ::testing::Test
{
protected:
    void setRecord(const QByteArray &record) { m_device.setExtension(extensionWith(record)); }
    void notify() { emit m_device.deviceDataChanged(&m_device); }

    ZkTest::ScriptedMockDevice m_device;
};

// Each 64-bit value answers exactly one query on one side; in the record gain overflow
// precedes delay overflow.
TEST_F(DeviceResourceStateTest, readsEachSetFromItsRecordOffset)
{
    struct Case
    {
        int offset;
        const char *tag;
        Answers expected;
    };
    const Case cases[] = {
        {2, "input", {true, false, false, false}},
        {10, "input", {false, false, true, false}},
        {18, "input", {false, true, false, false}},
        {26, "input", {false, false, false, true}},
        {34, "output", {true, false, false, false}},
        {42, "output", {false, false, true, false}},
        {50, "output", {false, true, false, false}},
        {58, "output", {false, false, false, true}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.offset);
        // Channels 0, 5 and 63 set; 6 clear.
        setRecord(resourceRecord({{c.offset, (quint64(1) << 63) | (1u << 5) | 1u}}));
        const DeviceResourceState state(&m_device);
        const char *otherTag = QByteArrayView(c.tag) == "input" ? "output" : "input";
        for (const int index : {0, 5, 63}) {
            SCOPED_TRACE(index);
            EXPECT_EQ(answersFor(state, channel(c.tag, index)), c.expected);
            EXPECT_EQ(answersFor(state, channel(otherTag, index)), Answers{});
        }
        EXPECT_EQ(answersFor(state, channel(c.tag, 6)), Answers{});
    }
}

TEST_F(DeviceResourceStateTest, onlyTheExactTagInputSelectsTheInputSets)
{
    setRecord(resourceRecord({{2, 1u << 3}, {34, 1u << 4}}));
    const DeviceResourceState state(&m_device);

    EXPECT_TRUE(state.isControllable(channel("input", 3)));
    EXPECT_FALSE(state.isControllable(channel("input", 4)));
    for (const char *tag : {"output", "Input", "INPUT", "eq"}) {
        SCOPED_TRACE(tag);
        EXPECT_FALSE(state.isControllable(channel(tag, 3)));
        EXPECT_TRUE(state.isControllable(channel(tag, 4)));
    }
    // Only the last step counts.
    EXPECT_TRUE(state.isControllable(TIAddr{"input", 4, "output", 3, "input", 3}));
}

TEST_F(DeviceResourceStateTest, changedOnlyWhenABitChanges)
{
    setRecord(resourceRecord({{2, 0x0F}}));
    DeviceResourceState state(&m_device);
    QSignalSpy spy(&state, &DeviceResourceState::changed);

    notify();
    EXPECT_EQ(spy.count(), 0);

    // Only the output gain overflow set changes: one signal, and the new bit answers.
    setRecord(resourceRecord({{2, 0x0F}, {42, 1u << 7}}));
    notify();
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(state.hasGainOverflow(channel("output", 7)));
    EXPECT_FALSE(state.hasDelayOverflow(channel("output", 7)));
    EXPECT_TRUE(state.isControllable(channel("input", 3)));

    notify();
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(DeviceResourceStateTest, withoutARecordWarnsAndKeepsTheSets)
{
    setRecord(resourceRecord({{18, 1u << 2}}));
    DeviceResourceState state(&m_device);
    QSignalSpy spy(&state, &DeviceResourceState::changed);
    ASSERT_TRUE(state.hasDelayOverflow(channel("input", 2)));

    // A type-5 record in the second component does not count.
    m_device.setExtension(
        Lzk::DeviceDataExtension({QByteArray::fromHex("0104aabb"), resourceRecord({{18, 0}})}));
    ZkTest::LogCapture log;
    notify();

    EXPECT_TRUE(state.hasDelayOverflow(channel("input", 2)));
    EXPECT_EQ(spy.count(), 0);
    ASSERT_EQ(log.warnings().size(), 1);
    EXPECT_TRUE(log.warnings().first().startsWith(u"Device \"Mock\""));
    EXPECT_TRUE(log.warnings().first().endsWith(u"has no resource dde"));

    // A device that never reported anything starts with empty sets.
    m_device.setExtension({});
    const DeviceResourceState fresh(&m_device);
    EXPECT_EQ(answersFor(fresh, channel("input", 2)), Answers{});
}

TEST_F(DeviceResourceStateTest, shortRecordReadsMissingSetsAsZero)
{
    // 18 bytes: input controllable and input gain overflow only.
    setRecord(resourceRecord({{2, allBits}, {10, allBits}, {18, allBits}, {50, allBits}}, 18));
    const DeviceResourceState state(&m_device);

    EXPECT_EQ(answersFor(state, channel("input", 9)), (Answers{true, false, true, false}));
    EXPECT_EQ(answersFor(state, channel("output", 9)), Answers{});
}

// With every bit set, a channel outside the sets must still answer false, and must not shift
// out of range (the sanitizer build would stop on that).
TEST_F(DeviceResourceStateTest, rejectsAddressesOutsideTheChannels)
{
    QList<std::pair<int, quint64>> everything;
    for (int offset = 2; offset < recordLength; offset += 8)
        everything.append({offset, allBits});
    setRecord(resourceRecord(everything));
    const DeviceResourceState state(&m_device);
    ASSERT_EQ(answersFor(state, channel("output", 63)), (Answers{true, true, true, true}));

    const TIAddr addresses[] = {TIAddr(),
                                channel("input", 64),
                                channel("output", 64),
                                channel("input", -1),
                                channel("output", 1000)};
    for (const TIAddr &address : addresses) {
        SCOPED_TRACE(address.toString().toStdString());
        ZkTest::LogCapture log;
        EXPECT_EQ(answersFor(state, address), Answers{});
        EXPECT_EQ(log.warnings().size(), 4);
    }
}

} // namespace
