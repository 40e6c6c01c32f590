#include "zprfixture.h"

#include <base/devices/retrievedevicedatarequest.h>
#include <base/protocol/commands/v2devicecommandfactory.h>

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <tests/base/transport/udprig.h>
#include <tests/fakedevice/mockdeviceresponder.h>

namespace ZprWireTests {

using ZprTest::ZprDeviceTest;

// The simulated module behind the fake's UDP front, found and read by the program's exchanger.
TEST_F(ZprDeviceTest, exchangerFindsTheModuleOnLoopbackAndReadsItsDataAndPresetList)
{
    for (const char *name : {"Zero", "One"})
        device->addPreset(basePreset(name, 2, 4).get(), false);
    ZkTest::UdpRig rig("127.40.1.1", "127.40.1.7");
    rig.engine->setUniqueId(device->uniqueId());
    Lzk::FakeDevice::MockDeviceResponder responder(device.get());
    rig.engine->setResponder(&responder);
    ASSERT_TRUE(rig.start());

    Lzk::V2DeviceCommandFactory factory(rig.device, 1, 1);
    auto *read = new Lzk::RetrieveDeviceDataRequest(&factory, rig.exchanger.get());
    quint32 uniqueId = 0;
    Lzk::DeviceData data;
    Lzk::DeviceDataExtension extension;
    QObject::connect(read, &Lzk::AbstractRequest::finished, read, [&] {
        uniqueId = read->uniqueId();
        data = read->deviceData();
        extension = read->extension();
    });
    read->send();
    ASSERT_TRUE(ZprTest::runRequest(read).finished);
    EXPECT_EQ(uniqueId, ZprTest::zprUniqueId);
    EXPECT_EQ(data, device->deviceData());
    EXPECT_EQ(extension, device->deviceDataExtension());

    QSignalSpy responses(rig.exchanger.get(), &Lzk::DeviceCommunicator::receivedResponse);
    QSignalSpy timeouts(rig.exchanger.get(), &Lzk::DeviceCommunicator::cmdTimedOut);
    for (const Lzk::DeviceCommand &cmd : factory.retrievePresetListCmds({}))
        rig.exchanger->queueCmd(cmd);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !responses.isEmpty() || !timeouts.isEmpty(); }));
    ASSERT_FALSE(responses.isEmpty());
    const QByteArray list = responses.first().at(2).toByteArray();
    EXPECT_EQ(list, device->responsePresetList());
    ASSERT_EQ(list.size(), 4 + 2 * 26);
    EXPECT_EQ(list.left(4), bytes({0, 0, 255, 0}));
    EXPECT_EQ(list.mid(4 + 26 + 3, 3), QByteArray("One"));

    // A refusal travels back as the device's error reply.
    responses.clear();
    rig.exchanger->queueCmd(factory.recallPresetCmd(Lzk::PresetInfoList::Index{9, false, 0}, {}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !responses.isEmpty() || !timeouts.isEmpty(); }));
    ASSERT_FALSE(responses.isEmpty());
    const auto reply = responses.first().at(1).value<Lzk::AbstractHeaderPtr>();
    ASSERT_TRUE(reply->isError());
    EXPECT_EQ(reply->deviceError().code, Lzk::DeviceError::ErrCode::UNKNOWN_RESOURCE);
}

} // namespace ZprWireTests
