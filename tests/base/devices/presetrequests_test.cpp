#include "testdevices.h"

#include <base/devices/activepresetidrequest.h>
#include <base/devices/retrievepresetrequest.h>
#include <base/devices/submitpresetrequest.h>
#include <base/protocol/basicheader.h>
#include <base/protocol/v1commandheader.h>

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

namespace {

using namespace Lzk;
using ZkTest::ScriptedMockDevice;
using Reason = AbstractRequest::FailureReason;
using Index = PresetInfoList::Index;

struct Outcome
{
    bool finished = false;
    std::optional<Reason> failure;
};

// Runs the request to its end; the request deletes itself afterwards.
template<typename R, typename OnFinish>
Outcome run(R *request, OnFinish onFinish)
{
    Outcome out;
    QObject::connect(request, &AbstractRequest::finished, request, [&out, request, onFinish] {
        out.finished = true;
        onFinish(request);
    });
    QObject::connect(request, &AbstractRequest::failed, request, [&out](Reason reason) {
        out.failure = reason;
    });
    EXPECT_TRUE(QTest::qWaitFor([&out] { return out.finished || out.failure; }, 5000));
    return out;
}

struct ActiveCase
{
    QByteArray reply;
    bool ok;
    Index active;
    Index base;
    bool dirty;
};

TEST(ActivePresetIdRequestTest, ReadsVersion2Replies)
{
    const std::vector<ActiveCase> cases{
        {QByteArray::fromHex("00050307"), true, {3, false, 0}, {7, false, 0}, true},
        // No own base: the base is the active preset itself, banks included.
        {QByteArray::fromHex("000a03070209"), true, {3, true, 2}, {3, true, 2}, false},
        {QByteArray::fromHex("000e03070209"), true, {3, true, 2}, {7, false, 9}, false},
        {QByteArray::fromHex("0008030702"), false, {}, {}, false}, // banks announced, missing
        {QByteArray::fromHex("000503"), false, {}, {}, false},
    };
    for (const ActiveCase &c : cases) {
        SCOPED_TRACE(c.reply.toHex().toStdString());
        ScriptedMockDevice device;
        device.setScript([&](const DeviceCommand &cmd) { return device.reply(cmd, c.reply); });
        Index active{99, true, 99}, base{99, true, 99};
        bool dirty = !c.dirty;
        auto *request = device.sendActivePresetIdRequest();
        const Outcome out = run(request, [&](ActivePresetIdRequest *r) {
            active = r->idx();
            base = r->baseIdx();
            dirty = r->dirty();
        });
        EXPECT_EQ(device.executed().size(), 1);
        if (!c.ok) {
            EXPECT_EQ(out.failure, Reason::ErrorProcessing);
            continue;
        }
        ASSERT_TRUE(out.finished);
        EXPECT_EQ(active, c.active);
        EXPECT_EQ(base, c.base);
        EXPECT_EQ(dirty, c.dirty);
    }
}

TEST(ActivePresetIdRequestTest, ShortVersion1ReplyFails)
{
    ScriptedMockDevice device;
    device.setScript([](const DeviceCommand &) -> std::pair<AbstractHeaderPtr, QByteArray> {
        tDevParHeader record(V1Param::RecallPreset, false, false);
        record.status |= 0x4000; // a response without error
        return {std::make_shared<V1CommandHeader>(record, 0), {}};
    });
    const Outcome out = run(device.sendActivePresetIdRequest(), [](ActivePresetIdRequest *) {});
    EXPECT_EQ(out.failure, Reason::ErrorProcessing);
}

TEST(SubmitPresetRequestTest, WritesPartNToComponentNInOrder)
{
    ScriptedMockDevice device;
    const QList<QByteArray> images{"image-0", "image-1", "image-2"};
    double progressAtEnd = 0.0;
    auto *request = device.submitRawPresetToPresetIdx(images, {4, true, 1}, true);
    const Outcome out = run(request, [&](SubmitPresetRequest *r) { progressAtEnd = r->progress(); });
    ASSERT_TRUE(out.finished);
    EXPECT_DOUBLE_EQ(progressAtEnd, 1.0);
    ASSERT_EQ(device.executed().size(), 3);
    for (int part = 0; part < 3; ++part) {
        const DeviceCommand &cmd = device.executed().at(part);
        EXPECT_EQ(cmd.header->componentId(), part);
        EXPECT_EQ(cmd.blockData, images.at(part));
        // user flag, external flag, index, bank after the block head
        EXPECT_TRUE(cmd.header->msgData().contains(QByteArray::fromHex("01010401")))
            << cmd.header->msgData().toHex().toStdString();
    }
}

TEST(SubmitPresetRequestTest, NoImagesFailsWithoutSending)
{
    ScriptedMockDevice device;
    auto *request = new SubmitPresetRequest(&device, {}, {1, false, 0});
    QSignalSpy failed(request, &AbstractRequest::failed);
    request->send();
    EXPECT_TRUE(failed.isEmpty()); // reported after send() returns
    const Outcome out = run(request, [](SubmitPresetRequest *) {});
    EXPECT_EQ(out.failure, Reason::ErrorProcessing);
    EXPECT_TRUE(device.executed().isEmpty());
}

TEST(SubmitPresetRequestTest, RejectedPartStopsTheTransfer)
{
    ScriptedMockDevice device;
    device.setScript([&](const DeviceCommand &cmd) -> std::pair<AbstractHeaderPtr, QByteArray> {
        if (cmd.header->componentId() == 1)
            throw MockDeviceError(DeviceError(DeviceError::ErrCode::BAD_REQUEST));
        return device.reply(cmd);
    });
    auto *request = device.submitRawPresetToPresetIdx({"a", "b", "c"}, {2, false, 0}, false);
    const Outcome out = run(request, [](SubmitPresetRequest *) {});
    EXPECT_FALSE(out.finished);
    EXPECT_TRUE(out.failure.has_value());
    EXPECT_EQ(device.executed().size(), 2); // part 2 never sent
}

TEST(RetrievePresetRequestTest, RawReadCollectsImagesWithoutPresets)
{
    ScriptedMockDevice device;
    device.setScript([&](const DeviceCommand &cmd) -> std::pair<AbstractHeaderPtr, QByteArray> {
        auto reply = device.reply(cmd);
        reply.second = QByteArray("stored-image");
        return reply;
    });
    auto *request = new RetrievePresetRequest(&device, {6, true, 0}, quint8(0), true);
    request->send();
    QList<QByteArray> parts;
    bool hadPreset = true;
    const Outcome out = run(request, [&](RetrievePresetRequest *r) {
        parts = r->rawParts();
        hadPreset = r->preset() != nullptr;
    });
    ASSERT_TRUE(out.finished);
    EXPECT_EQ(parts, QList<QByteArray>{"stored-image"});
    EXPECT_FALSE(hadPreset);
    ASSERT_EQ(device.executed().size(), 1);
    // user flag, -, index, -: the bank is not part of a read
    EXPECT_EQ(device.executed().first().header->msgData().left(4), QByteArray::fromHex("01000600"));
}

TEST(RetrievePresetRequestTest, PresetReadWithoutConverterFails)
{
    ScriptedMockDevice device;
    auto *request = device.sendRetrievePresetRequest({1, false, 0});
    const Outcome out = run(request, [](RetrievePresetRequest *) {});
    EXPECT_EQ(out.failure, Reason::ErrorProcessing);
}

} // namespace
