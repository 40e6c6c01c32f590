#include <base/core/recordcodec.h>
#include <base/devices/directlyconnecteddevice.h>
#include <base/presettree/dpreset.h>
#include <base/protocol/basicheader.h>
#include <base/protocol/commands/commandflags.h>
#include <domain/config/dcruniversal.h>
#include <domain/sync/livesyncer.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <tests/base/devices/testdevices.h>
#include <tests/base/transport/udprig.h>
#include <unistd.h>

namespace {

using Lzk::TIAddr;
using Lzl::LiveSyncer;
using Version = Lzk::AbstractHeader::ProtocolVersion;

constexpr int liveCmdType = 1;

// This process's own loopback addresses, so test programs running side by side never meet.
QByteArray ownAddress(int host)
{
    const int pid = int(::getpid());
    return QByteArray("127.34.") + QByteArray::number(pid % 250) + '.' + QByteArray::number(host);
}

QByteArray payloadOf(const Lzk::LiveCmdGroup &group)
{
    QByteArray payload;
    for (const Lzk::LiveCmd &cmd : group)
        payload += Lzk::recordBytes(cmd.first) + cmd.second;
    return payload;
}

// Edits made at a real device reach the working preset through the UDP transport, the device
// object's notification filter and the syncer, and never travel back.
class LiveSyncerOverUdp : public ::testing::Test
{
protected:
    LiveSyncerOverUdp()
        : programAddress(ownAddress(1))
        , deviceAddress(ownAddress(7))
        , rig(programAddress.constData(), deviceAddress.constData())
        , repo(QDir(Lzl::DCRUniversal::shippedFolder()), Lzl::DCRUniversal::shippedFnams())
        , preset(repo.createEmptyPresetUP(Lzk::PresetTypeId{6501}))
    {}

    void SetUp() override
    {
        ASSERT_TRUE(rig.start());
        device = std::make_unique<Lzk::DirectlyConnectedDevice>(
            rig.exchanger.get(), rig.device, ZkTest::UdpRig::deviceId, int(Version::V2));
        device->init(Lzk::DeviceData(ZkTest::makeRecord(QStringLiteral("Amp"), 135)),
                     nullptr,
                     nullptr,
                     1,
                     {});
        preset->setNChildren(TIAddr{"device"}, QStringLiteral("output"), 2);
        syncer = std::make_unique<LiveSyncer>(preset.get(), device.get());
        syncer->setActive(true);
        rig.engine->clearReceived();
    }

    void TearDown() override
    {
        syncer.reset();
        QTest::qWait(1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    int liveDatagramsToDevice() const
    {
        int n = 0;
        for (const QByteArray &datagram : rig.engine->received()) {
            if (Lzk::BasicHeader(datagram).msgType() == liveCmdType)
                ++n;
        }
        return n;
    }

    QByteArray programAddress;
    QByteArray deviceAddress;
    ZkTest::UdpRig rig;
    Lzl::DCRUniversal repo;
    std::unique_ptr<Lzk::DPreset> preset;
    std::unique_ptr<Lzk::DirectlyConnectedDevice> device;
    std::unique_ptr<LiveSyncer> syncer;
};

TEST_F(LiveSyncerOverUdp, deviceEditsReachTheWorkingPresetWithoutEcho)
{
    const TIAddr gain{"device", "output", 1, "gain"};
    QSignalSpy changed(preset.get(), &Lzk::DPreset::valueChanged);
    rig.engine->sendNotification(
        liveCmdType, payloadOf({Lzk::buildV2LiveCmdFromValue(gain, quint32(-60 + 800), false)}));
    ASSERT_TRUE(changed.wait(3000));
    EXPECT_DOUBLE_EQ(preset->readValue(gain).toDouble(), -6.0);
    EXPECT_EQ(syncer->state(), LiveSyncer::Idle);
    EXPECT_EQ(syncer->nQueued(), 0);
    QTest::qWait(2 * LiveSyncer::collectIntervalMs);
    EXPECT_EQ(liveDatagramsToDevice(), 0);

    // An own edit afterwards still goes out.
    preset->writeValue(gain, -3.0, true);
    ASSERT_TRUE(QTest::qWaitFor([this] { return liveDatagramsToDevice() == 1; }, 3000));
}

TEST_F(LiveSyncerOverUdp, aNotificationForAnUnknownAddressStopsLiveSync)
{
    QSignalSpy states(syncer.get(), &LiveSyncer::syncStateChanged);
    rig.engine->sendNotification(liveCmdType,
                                 payloadOf({Lzk::buildV2LiveCmdFromValue(
                                     TIAddr{"device", "output", 4, "gain"}, 800, false)}));
    ASSERT_TRUE(states.wait(3000));
    EXPECT_EQ(states.first().at(0).value<LiveSyncer::State>(), LiveSyncer::Inactive);
    EXPECT_EQ(states.first().at(1).value<LiveSyncer::Reason>(), LiveSyncer::Failure);
}

} // namespace
