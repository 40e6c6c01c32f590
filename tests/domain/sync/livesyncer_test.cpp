#include "livetestdevice.h"

#include <base/devices/presetlistsynceruserbase.h>
#include <base/presettree/dpreset.h>
#include <domain/sync/livesyncer.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <tests/domain/config/shippedrepotest.h>
#include <tests/support/logcapture.h>

namespace {

using Lzk::TIAddr;
using Lzl::LiveSyncer;
using ZkTest::LiveTestDevice;

constexpr quint16 ampModuleType = 135; // a ZPR amp module: user presets of type 6501
constexpr int nOutputs = 4;
constexpr int nBands = 3;

TIAddr outputGain(int output)
{
    return TIAddr{"device", "output", output, "gain"};
}

TIAddr bandParam(int output, int band, const char *tag)
{
    return TIAddr{"device", "output", output, "eq", band, tag};
}

Lzk::LiveCmd valueCmd(const TIAddr &addr, quint32 value)
{
    return Lzk::buildV2LiveCmdFromValue(addr, value, false);
}

// A working preset with four channels of three EQ bands, a test device with a copy of it and
// the syncer between them, switched on. By default a ZPR user preset on an amp module.
class LiveSyncerTest : public ShippedRepoTest
{
protected:
    LiveSyncerTest() { makeRig(6501, ampModuleType, QStringLiteral("output")); }

    ~LiveSyncerTest() override
    {
        syncer.reset();
        // Ended requests delete themselves later.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void makeRig(int presetType, quint16 deviceType, const QString &channelTag)
    {
        syncer.reset();
        preset = s_repo->createEmptyPresetUP(Lzk::PresetTypeId{presetType});
        const TIAddr device{"device"};
        preset->setNChildren(device, channelTag, nOutputs);
        for (int o = 0; o < nOutputs; ++o)
            preset->setNChildren(device.child(channelTag, o), QStringLiteral("eq"), nBands);
        liveDevice = std::make_unique<LiveTestDevice>(*preset, deviceType);
        liveDevice->setPresetListSyncer(new Lzk::PresetListSyncerUserBase(liveDevice.get()));
        syncer = std::make_unique<LiveSyncer>(preset.get(), liveDevice.get());
        syncer->setActive(true);
    }

    // Waits until every collected change has left and every request has ended.
    bool settle(int timeoutMs = 3000)
    {
        return QTest::qWaitFor(
            [this] {
                return syncer->nQueued() == 0 && syncer->nPendingRequests() == 0
                       && syncer->state() != LiveSyncer::Pending;
            },
            timeoutMs);
    }

    double gainOf(const Lzk::DPreset &p, int output) const
    {
        return p.readValue(outputGain(output)).toDouble();
    }

    std::unique_ptr<Lzk::DPreset> preset;
    std::unique_ptr<LiveTestDevice> liveDevice;
    std::unique_ptr<LiveSyncer> syncer;
};

TEST_F(LiveSyncerTest, repeatedChangesOfOneItemLeaveAsOneCommandWithTheLastValue)
{
    QSignalSpy states(syncer.get(), &LiveSyncer::syncStateChanged);
    preset->writeValue(outputGain(0), -3.0, true);
    preset->writeValue(outputGain(0), -6.0, true);
    preset->writeValue(outputGain(0), -9.5, true);
    EXPECT_EQ(syncer->nQueued(), 1);
    EXPECT_TRUE(liveDevice->received().isEmpty()) << "a batch waits for its timer";
    EXPECT_FALSE(liveDevice->presetListSyncer()->isDirty());
    ASSERT_TRUE(settle());
    EXPECT_TRUE(liveDevice->presetListSyncer()->isDirty()) << "the slot no longer holds it";
    EXPECT_EQ(liveDevice->receivedSizes(), QList<int>{1});
    EXPECT_DOUBLE_EQ(gainOf(liveDevice->runningPreset(), 0), -9.5);
    ASSERT_EQ(states.count(), 2);
    EXPECT_EQ(states.at(0).at(0).value<LiveSyncer::State>(), LiveSyncer::Pending);
    EXPECT_EQ(states.at(1).at(0).value<LiveSyncer::State>(), LiveSyncer::Idle);
}

TEST_F(LiveSyncerTest, aLargeBatchIsSplitIntoRequestsOfTenInChangeOrder)
{
    QList<TIAddr> changed;
    for (int o = 0; o < nOutputs; ++o) {
        for (const char *tag : {"gain", "mute", "phase-inversion"})
            changed.append(TIAddr{"device", "output", o, tag});
        for (int b = 0; b < nBands; ++b)
            changed.append(bandParam(o, b, "active"));
    }
    changed.append(bandParam(0, 0, "gain"));
    ASSERT_EQ(changed.size(), 25);
    for (const TIAddr &addr : std::as_const(changed)) {
        const QVariant old = preset->readValue(addr);
        preset->writeValue(addr,
                           old.metaType().id() == QMetaType::Bool ? QVariant(!old.toBool())
                                                                  : QVariant(-12.0),
                           true);
    }
    ASSERT_EQ(syncer->nQueued(), 25);
    ASSERT_TRUE(settle());
    EXPECT_EQ(liveDevice->receivedSizes(), (QList<int>{10, 10, 5}));
    QList<TIAddr> sent;
    for (const Lzk::LiveCmdGroup &group : liveDevice->received()) {
        for (const Lzk::LiveCmd &cmd : group)
            sent.append(Lzk::addressFromMsg(cmd.first));
    }
    EXPECT_EQ(sent, changed);
}

TEST_F(LiveSyncerTest, aGroupThatMustTravelAloneSplitsTheBatch)
{
    liveDevice->setLenient(true);
    preset->writeValue(outputGain(0), -1.0, true);
    // The device's output delay goes with a post-FIR delay: two commands, sent on their own.
    preset->writeValue(TIAddr{"device", "output", 1, "post-fir-delay"}, 48, true);
    preset->writeValue(outputGain(2), -2.0, true);
    ASSERT_TRUE(settle());
    EXPECT_EQ(liveDevice->receivedSizes(), (QList<int>{1, 2, 1}));
    ASSERT_EQ(liveDevice->received().size(), 3);
    EXPECT_EQ(Lzk::addressFromMsg(liveDevice->received().at(2).first().first), outputGain(2));
    EXPECT_EQ(syncer->state(), LiveSyncer::Idle);
}

TEST_F(LiveSyncerTest, removingABandGoesFirstAndRenumbersTheQueue)
{
    makeRig(4001, 176, QStringLiteral("input")); // Amp2: bands are added and removed live
    liveDevice->setLenient(true);
    const TIAddr input{"device", "input", 0};
    syncer->setActive(false);
    preset->setNChildren(input, QStringLiteral("eq"), 4);
    syncer->setActive(true);
    const auto band = [&input](int b, const char *tag) {
        return input.child(QStringLiteral("eq"), b).child(QString::fromLatin1(tag), 0);
    };
    preset->writeValue(band(2, "gain"), 4.0, true);
    preset->writeValue(band(3, "frequency"), 2500.0, true);
    preset->writeValue(TIAddr{"device", "input", 1, "gain"}, -6.0, true);
    ASSERT_EQ(syncer->nQueued(), 3);

    Lzk::TreeItem *inputItem = preset->itemForAddress(input);
    inputItem->removeChild(inputItem->child(u"eq", 2));
    EXPECT_EQ(syncer->nQueued(), 0) << "a structure change does not wait for the timer";
    EXPECT_EQ(syncer->nPendingRequests(), 2);
    ASSERT_TRUE(settle());
    ASSERT_EQ(liveDevice->received().size(), 2);
    QList<TIAddr> values;
    for (const Lzk::LiveCmd &cmd : liveDevice->received().at(1))
        values.append(Lzk::addressFromMsg(cmd.first));
    EXPECT_EQ(values, (QList<TIAddr>{band(2, "frequency"), TIAddr{"device", "input", 1, "gain"}}));
    EXPECT_FALSE(liveDevice->received().first().isEmpty());
}

TEST_F(LiveSyncerTest, parametersOfOneBandDelayTheRecomputeUntilTheLast)
{
    preset->writeValue(bandParam(1, 2, "frequency"), 1234.0, true);
    preset->writeValue(bandParam(1, 2, "gain"), 3.0, true);
    preset->writeValue(outputGain(2), -1.0, true);
    preset->writeValue(bandParam(1, 2, "quality"), 3.3, true);
    ASSERT_TRUE(settle());
    ASSERT_EQ(liveDevice->received().size(), 1);
    QList<bool> delayed;
    for (const Lzk::LiveCmd &cmd : liveDevice->received().first())
        delayed.append(cmd.first.commandFlags & Lzk::tV2LiveCommandMsg::delayRecomputeBit);
    EXPECT_EQ(delayed, (QList<bool>{true, true, false, false}));
}

TEST_F(LiveSyncerTest, aChangeThatCannotGoLiveStopsIntakeButTheBatchStillLeaves)
{
    QSignalSpy states(syncer.get(), &LiveSyncer::syncStateChanged);
    preset->writeValue(outputGain(0), -4.0, true);
    preset->writeValue(TIAddr{"device", "name"}, QStringLiteral("Stage left"), true);
    EXPECT_EQ(syncer->state(), LiveSyncer::Inactive);
    preset->writeValue(outputGain(1), -5.0, true); // ignored while inactive
    ASSERT_TRUE(QTest::qWaitFor([this] { return syncer->state() == LiveSyncer::Idle; }, 3000));
    EXPECT_EQ(liveDevice->receivedSizes(), QList<int>{1});
    QList<LiveSyncer::State> seen;
    for (const QList<QVariant> &args : std::as_const(states))
        seen.append(args.at(0).value<LiveSyncer::State>());
    EXPECT_EQ(
        seen,
        (QList<LiveSyncer::State>{
            LiveSyncer::Pending, LiveSyncer::Inactive, LiveSyncer::Pending, LiveSyncer::Idle}));
}

TEST_F(LiveSyncerTest, deviceNotificationWinsOverAQueuedEditAndIsNotEchoed)
{
    preset->writeValue(outputGain(0), -3.0, true);
    ASSERT_EQ(syncer->state(), LiveSyncer::Pending);
    // -7.5 dB on the device for the queued output and -2 dB for another one.
    const quint32 deviceGain = quint32(-75 + 800);
    syncer->onLiveCmdGroupReceived(liveDevice->editOnDevice(
        {valueCmd(outputGain(0), deviceGain), valueCmd(outputGain(3), quint32(-20 + 800))}));
    EXPECT_DOUBLE_EQ(gainOf(*preset, 0), -7.5);
    EXPECT_DOUBLE_EQ(gainOf(*preset, 3), -2.0);
    EXPECT_EQ(syncer->nQueued(), 1) << "the device's own change must not be queued";
    ASSERT_TRUE(settle());
    ASSERT_EQ(liveDevice->receivedSizes(), QList<int>{1});
    const Lzk::LiveCmd &sent = liveDevice->received().first().first();
    EXPECT_EQ(Lzk::addressFromMsg(sent.first), outputGain(0));
    EXPECT_EQ(sent.first.value, deviceGain);
}

TEST_F(LiveSyncerTest, notificationsAreIgnoredWhileInactive)
{
    syncer->setActive(false);
    syncer->onLiveCmdGroupReceived({valueCmd(outputGain(1), quint32(-100 + 800))});
    EXPECT_DOUBLE_EQ(gainOf(*preset, 1), gainOf(liveDevice->runningPreset(), 1));
    EXPECT_EQ(syncer->state(), LiveSyncer::Inactive);
}

TEST_F(LiveSyncerTest, notificationsThatCannotBeAppliedDropPendingWorkAndStopSync)
{
    struct Case
    {
        const char *name;
        Lzk::LiveCmd cmd;
        LiveSyncer::Reason reason;
        QString warning;
    };
    const Case cases[] = {
        {"address the preset lacks",
         valueCmd(TIAddr{"device", "output", 5, "gain"}, 800),
         LiveSyncer::Failure,
         QStringLiteral("Notification for unknown addr:")},
        {"gain far above its range",
         valueCmd(outputGain(1), 5000),
         LiveSyncer::Failure,
         QStringLiteral("illegal value")},
        {"unsupported special value",
         valueCmd(TIAddr{"device", "output", 0, "eq", 1}, 7),
         LiveSyncer::Failure,
         QStringLiteral("Unsupported SpecialVal")},
        {"removal of a band the preset lacks",
         valueCmd(TIAddr{"device", "output", 0, "eq", 9}, 0),
         LiveSyncer::Failure,
         QStringLiteral("Failed processing EQ notification:")},
        {"device asks for a resync",
         valueCmd(TIAddr{"device", "output", 0, "eq", 0}, 2),
         LiveSyncer::DeviceResync,
         QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        syncer->setActive(true);
        const double before = gainOf(*preset, 1);
        preset->writeValue(outputGain(2), gainOf(*preset, 2) - 1.0, true);
        ASSERT_EQ(syncer->nQueued(), 1);
        QSignalSpy states(syncer.get(), &LiveSyncer::syncStateChanged);
        ZkTest::LogCapture log;
        // The message after the failing one is still applied.
        syncer->onLiveCmdGroupReceived({c.cmd, valueCmd(outputGain(3), quint32(-30 + 800))});
        EXPECT_EQ(syncer->state(), LiveSyncer::Inactive);
        ASSERT_EQ(states.count(), 1);
        EXPECT_EQ(states.first().at(1).value<LiveSyncer::Reason>(), c.reason);
        EXPECT_EQ(syncer->nQueued(), 0);
        EXPECT_DOUBLE_EQ(gainOf(*preset, 1), before);
        EXPECT_DOUBLE_EQ(gainOf(*preset, 3), -3.0);
        if (!c.warning.isEmpty()) {
            EXPECT_TRUE(log.contains(c.warning)) << log.lines().join(u'\n').toStdString();
        }
    }
    EXPECT_TRUE(liveDevice->received().isEmpty());
}

TEST_F(LiveSyncerTest, bandNotificationsAddAndRemoveBandsWithoutEcho)
{
    const TIAddr output{"device", "output", 1};
    syncer->onLiveCmdGroupReceived({valueCmd(output.child(QStringLiteral("eq"), 1), 0)});
    EXPECT_EQ(preset->nChildren(output, QStringLiteral("eq")), nBands - 1);
    syncer->onLiveCmdGroupReceived({valueCmd(output.child(QStringLiteral("eq"), 0), 1)});
    EXPECT_EQ(preset->nChildren(output, QStringLiteral("eq")), nBands);
    EXPECT_EQ(syncer->state(), LiveSyncer::Idle);
    EXPECT_EQ(syncer->nQueued(), 0);
}

TEST_F(LiveSyncerTest, aResyncRequestAbortsTheRequestInFlightAndReportsFailure)
{
    liveDevice->setAnswerDelay(200);
    preset->writeValue(outputGain(0), -2.0, true);
    ASSERT_TRUE(QTest::qWaitFor([this] { return syncer->nPendingRequests() == 1; }, 3000));
    QSignalSpy states(syncer.get(), &LiveSyncer::syncStateChanged);
    syncer->onLiveCmdGroupReceived({valueCmd(TIAddr{"device", "output", 0, "eq", 0}, 2)});
    ASSERT_EQ(states.count(), 1);
    EXPECT_EQ(states.first().at(0).value<LiveSyncer::State>(), LiveSyncer::Inactive);
    EXPECT_EQ(states.first().at(1).value<LiveSyncer::Reason>(), LiveSyncer::Failure);
    EXPECT_EQ(syncer->nPendingRequests(), 0);
}

TEST_F(LiveSyncerTest, oneFailedRequestAbortsTheOthersWithOneSignal)
{
    liveDevice->setRefuseLive(true);
    for (int i = 0; i < 25; ++i)
        preset->writeValue(TIAddr{"device",
                                  "output",
                                  i % nOutputs,
                                  "eq",
                                  (i / nOutputs) % nBands,
                                  i < 12 ? "frequency" : (i < 24 ? "quality" : "gain")},
                           i < 24 ? 100.0 + i : 6.0,
                           true);
    QSignalSpy states(syncer.get(), &LiveSyncer::syncStateChanged);
    ASSERT_EQ(syncer->nQueued(), 25);
    ASSERT_TRUE(states.wait(3000));
    // The two requests still in flight went with the first failure, not with their own.
    EXPECT_EQ(syncer->nPendingRequests(), 0);
    QTest::qWait(20);
    ASSERT_EQ(states.count(), 1);
    EXPECT_EQ(states.at(0).at(0).value<LiveSyncer::State>(), LiveSyncer::Inactive);
    EXPECT_EQ(states.at(0).at(1).value<LiveSyncer::Reason>(), LiveSyncer::Failure);
    EXPECT_EQ(syncer->nQueued(), 0);
}

TEST_F(LiveSyncerTest, deviceGoneMidSyncEndsInFailure)
{
    preset->writeValue(outputGain(3), -8.0, true);
    liveDevice->setOnline(false);
    QSignalSpy states(syncer.get(), &LiveSyncer::syncStateChanged);
    ASSERT_TRUE(QTest::qWaitFor([this] { return syncer->state() == LiveSyncer::Inactive; }, 5000));
    EXPECT_EQ(states.last().at(1).value<LiveSyncer::Reason>(), LiveSyncer::Failure);
    EXPECT_EQ(syncer->nPendingRequests(), 0);
}

TEST_F(LiveSyncerTest, randomEditsLeaveTheDevicePresetEqualToTheWorkingPreset)
{
    QRandomGenerator rng(34);
    QList<TIAddr> touched;
    for (int round = 0; round < 6; ++round) {
        for (int i = 0; i < 30; ++i) {
            const int output = int(rng.bounded(nOutputs));
            const int band = int(rng.bounded(nBands));
            TIAddr addr;
            QVariant value;
            switch (rng.bounded(5)) {
            case 0:
                addr = outputGain(output);
                value = -40.0 + rng.bounded(400) / 10.0;
                break;
            case 1:
                addr = bandParam(output, band, "frequency");
                value = 20.0 + rng.bounded(20000);
                break;
            case 2:
                addr = bandParam(output, band, "gain");
                value = -12.0 + rng.bounded(240) / 10.0;
                break;
            case 3:
                addr = bandParam(output, band, "quality");
                value = 0.5 + rng.bounded(100) / 10.0;
                break;
            default:
                addr = TIAddr{"device", "output", output, "mute"};
                value = rng.bounded(2) == 1;
                break;
            }
            preset->writeValue(addr, value, true);
            touched.append(addr);
        }
        // Some rounds run into the device's own edits.
        if (round % 2 == 1)
            syncer->onLiveCmdGroupReceived(liveDevice->editOnDevice(
                {valueCmd(outputGain(round % nOutputs), quint32(-10 * round + 800))}));
        if (round % 3 == 0) {
            ASSERT_TRUE(settle());
        }
    }
    ASSERT_TRUE(settle());
    EXPECT_EQ(syncer->state(), LiveSyncer::Idle);
    for (const TIAddr &addr : std::as_const(touched)) {
        SCOPED_TRACE(addr.toString().toStdString());
        EXPECT_EQ(liveDevice->runningPreset().readValue(addr), preset->readValue(addr));
    }
}

} // namespace
