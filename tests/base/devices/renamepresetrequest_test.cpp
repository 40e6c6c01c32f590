#include "requestoutcome.h"
#include "testdevices.h"

#include <base/binary/abstractbinarymapperfactory.h>
#include <base/binary/binaryconverter.h>
#include <base/binary/binaryerrors.h>
#include <base/binary/presetbinaryfilemapperinterface.h>
#include <base/devices/abstractpresetrecaller.h>
#include <base/devices/mockdevice.h>
#include <base/devices/renamepresetrequest.h>
#include <base/devices/simplecommandrequest.h>
#include <base/presettree/dpreset.h>
#include <base/protocol/deviceerror.h>

#include <gtest/gtest.h>

#include <tests/support/logcapture.h>

namespace {

using namespace Lzk;
using Reason = AbstractRequest::FailureReason;
using Index = PresetInfoList::Index;
using ZkTest::ScriptedMockDevice;

constexpr qsizetype headSize = 60; // the image head a converter reads the preset type from

// Writes the name behind the image head; names over 22 characters do not fit.
class NamePatcher final : public PresetBinaryFileMapperInterface
{
public:
    std::unique_ptr<DPreset> presetFromBinary(const QByteArray &) const override
    {
        throw TreeImportFailure(QStringLiteral("not used"));
    }
    QByteArray binaryFromPreset(const DPreset &) const override { return {}; }
    QByteArray patchPresetName(const QByteArray &image, const QString &name) const override
    {
        if (name.size() > 22)
            throw TreeImportFailure(QStringLiteral("Name too long"));
        return image.left(headSize) + name.toLatin1();
    }
};

class NamePatcherFactory final : public AbstractBinaryMapperFactory
{
public:
    const PresetDescription *configByPresetTypeId(PresetTypeId) const override { return nullptr; }
    std::unique_ptr<PresetBinaryFileMapperInterface>
    buildBinaryMapperForPresetTypeId(PresetTypeId) const override
    {
        return std::make_unique<NamePatcher>();
    }
};

class RecordingRecaller final : public AbstractPresetRecaller
{
public:
    explicit RecordingRecaller(Device *device)
        : m_device(device)
    {}
    std::optional<Index> activeIdx() const override { return active; }
    bool isDirty() const override { return dirty; }
    SimpleCommandRequest *recallPresetByIdx(const Index &index, PresetRecallFlags flags) override
    {
        recalls.append({index, flags});
        return m_device->sendRecallRequest(index, flags);
    }

    std::optional<Index> active;
    bool dirty = false;
    QList<QPair<Index, PresetRecallFlags>> recalls;

private:
    Device *m_device;
};

struct RenameCase
{
    const char *name;
    std::optional<Index> active;
    bool dirty;
    QString newName;
    bool rejectRead;
    // expected
    std::optional<Reason> failure;
    int nCommands;
    std::optional<int> recallFlags;
    QString warning;
};

TEST(RenamePresetRequestTest, ReadsPatchesWritesAndRecallsTheActivePresetSilently)
{
    const Index slot{6, true, 1};
    const QByteArray stored = QByteArray(headSize, 'h') + "Old name";
    const std::vector<RenameCase> cases{
        {"not the active preset", Index{1, true, 1}, false, "New", false, {}, 2, {}, {}},
        {"no active preset known", {}, false, "New", false, {}, 2, {}, {}},
        {"active, clean", slot, false, "New", false, {}, 3, 1, {}},
        {"active, dirty", slot, true, "New", false, {}, 3, 9, {}},
        {"name does not fit",
         slot,
         false,
         QString(23, u'n'),
         false,
         Reason::ErrorProcessing,
         1,
         {},
         "Failed to patch the name of the received preset: \"Name too long\""},
        {"read rejected", slot, false, "New", true, Reason::Rejected, 1, {}, {}},
    };
    NamePatcherFactory factory;
    BinaryConverter converter(&factory);
    for (const RenameCase &c : cases) {
        SCOPED_TRACE(c.name);
        ZkTest::LogCapture log;
        ScriptedMockDevice device;
        device.setBinaryConverter(&converter);
        QByteArray written;
        device.setScript([&](const DeviceCommand &cmd) {
            const bool isRead = cmd.header->msgType() == 6 && cmd.blockData.isEmpty();
            if (isRead && c.rejectRead)
                throw MockDeviceError(DeviceError(DeviceError::ErrCode::UNKNOWN_RESOURCE));
            if (!cmd.blockData.isEmpty())
                written = cmd.blockData;
            auto answer = device.reply(cmd);
            if (isRead)
                answer.second = stored;
            return answer;
        });
        RecordingRecaller recaller(&device);
        recaller.active = c.active;
        recaller.dirty = c.dirty;

        QList<double> progress;
        auto *request = new RenamePresetRequest(&device, c.newName, slot, &recaller);
        QObject::connect(request, &AbstractRequest::progressed, request, [&progress](double p) {
            progress.append(p);
        });
        RenamePresetRequest::State endState = RenamePresetRequest::ReceivingPreset;
        const auto out
            = ZkTest::waitForEnd(request, [&](RenamePresetRequest *r) { endState = r->state(); });
        EXPECT_EQ(out.failure, c.failure);
        EXPECT_EQ(device.executed().size(), c.nCommands);
        if (!c.warning.isEmpty()) {
            EXPECT_TRUE(log.contains(c.warning)) << log.lines().join(u'\n').toStdString();
        }
        if (c.failure)
            continue;
        ASSERT_TRUE(out.finished);
        EXPECT_EQ(endState, RenamePresetRequest::Finished);
        EXPECT_EQ(written, QByteArray(headSize, 'h') + "New");
        // Only the first component is read, and the image goes back to the same slot.
        EXPECT_EQ(device.executed().at(0).header->componentId(), 0);
        EXPECT_TRUE(
            device.executed().at(1).header->msgData().endsWith(QByteArray::fromHex("0601")));
        if (c.recallFlags) {
            ASSERT_EQ(recaller.recalls.size(), 1);
            EXPECT_EQ(recaller.recalls.first().first, slot);
            EXPECT_EQ(recaller.recalls.first().second.toInt(), *c.recallFlags);
            ASSERT_FALSE(progress.isEmpty());
            EXPECT_TRUE(progress.contains(0.98)) << progress.size();
        } else {
            EXPECT_TRUE(recaller.recalls.isEmpty());
        }
    }
}

} // namespace
