#include <base/binary/binaryconverter.h>
#include <base/device/idtables.h>
#include <base/devices/presetlistsynceruserbase.h>
#include <base/presettree/dpreset.h>
#include <domain/sync/submituserpresetrequest.h>
#include <domain/userpresets/pup.h>
#include <domain/userpresets/userpresetcontext.h>

#include <gtest/gtest.h>

#include <tests/base/devices/presetstore.h>
#include <tests/base/devices/requestwatch.h>
#include <tests/base/devices/testdevices.h>
#include <tests/domain/config/shippedrepotest.h>

namespace SubmitUserPresetRequestTests {

using Lzk::PresetInfoList;
using Lzl::SubmitUserPresetRequest;
using Index = PresetInfoList::Index;
using Reason = Lzk::AbstractRequest::FailureReason;

constexpr int presetMsg = 6;
constexpr quint16 ampModuleType = 135;
const Index baseSlot{2, false, 0};

// An amp module whose slot 2 holds a base preset named "Base".
class SubmitUserPresetRequestTest : public ShippedRepoTest
{
protected:
    SubmitUserPresetRequestTest()
        : device(s_repo, Lzk::DeviceData(ZkTest::makeRecord(QStringLiteral("Amp"), ampModuleType)))
    {
        device.setPresetListSyncer(syncer);
        base = s_repo->createEmptyPresetUP(Lzk::PresetTypes::Zpr);
        base->writeValue(Lzk::TIAddr{"device", "name"}, QStringLiteral("Base"), false);
        device.store().seed(baseSlot,
                            QStringLiteral("Base"),
                            device.binaryConverter()->convertPresetToBinary(*base));
    }
    ~SubmitUserPresetRequestTest() override { ZkTest::settle(); }

    // A user preset that names its base preset but does not hold it.
    std::unique_ptr<Lzk::DPreset> userPreset(int baseIndex) const
    {
        auto user = s_repo->createEmptyPresetUP(Lzk::PresetTypes::ZprUser);
        Lzl::Pup::setPresetReference(user.get(), QStringLiteral("Base"), baseIndex);
        return user;
    }

    int reads() const { return device.store().count(presetMsg) - int(writes().size()); }
    QList<Index> writes() const
    {
        QList<Index> written;
        for (const auto &slot : device.store().entries())
            if (slot.idx != baseSlot)
                written.append(slot.idx);
        return written;
    }

    ZkTest::PresetStoreMockDevice device;
    Lzk::PresetListSyncerUserBase *syncer = new Lzk::PresetListSyncerUserBase(&device);
    std::unique_ptr<Lzk::DPreset> base;
};

TEST_F(SubmitUserPresetRequestTest, readsAMissingBasePresetFirstThenStoresTheUserPreset)
{
    auto *request = new SubmitUserPresetRequest(userPreset(baseSlot.idx), syncer);
    EXPECT_EQ(request->stage(), 0);
    QList<double> progress;
    QObject::connect(request, &Lzk::AbstractRequest::progressed, request, [&progress](double p) {
        progress.append(p);
    });
    int stageAtEnd = -1;
    Index stored;
    QObject::connect(request, &Lzk::AbstractRequest::finished, request, [&] {
        stageAtEnd = request->stage();
        stored = request->presetIndex();
    });
    ASSERT_TRUE(ZkTest::runToEnd(request).finished);

    EXPECT_EQ(stageAtEnd, 1);
    EXPECT_EQ(reads(), 1);
    ASSERT_EQ(writes().size(), 1);
    EXPECT_EQ(stored, writes().first());
    EXPECT_TRUE(stored.up);
    // The read counts for one half.
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_DOUBLE_EQ(progress.first(), 0.5);
    EXPECT_DOUBLE_EQ(progress.last(), 1.0);
}

TEST_F(SubmitUserPresetRequestTest, aUserPresetHoldingItsBasePresetIsStoredWithoutARead)
{
    auto user = userPreset(baseSlot.idx);
    auto context = std::make_shared<Lzl::UserPresetContext>();
    context->setBasePreset(base->clone());
    user->setContext(context);

    auto *request = new SubmitUserPresetRequest(std::move(user), syncer);
    EXPECT_EQ(request->stage(), 1);
    ASSERT_TRUE(ZkTest::runToEnd(request).finished);
    EXPECT_EQ(reads(), 0);
    EXPECT_EQ(writes().size(), 1);
}

TEST_F(SubmitUserPresetRequestTest, failsWithoutStoringWhenTheBasePresetCannotBeRead)
{
    struct Case
    {
        const char *name;
        std::function<std::unique_ptr<Lzk::DPreset>()> preset;
    };
    const QList<Case> cases{
        {"slot is empty", [this] { return userPreset(7); }},
        {"no reference to a base preset",
         [] { return s_repo->createEmptyPresetUP(Lzk::PresetTypes::ZprUser); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto *request = new SubmitUserPresetRequest(c.preset(), syncer);
        int stageAtEnd = -1;
        QObject::connect(request, &Lzk::AbstractRequest::failed, request, [&] {
            stageAtEnd = request->stage();
        });
        const auto out = ZkTest::runToEnd(request);
        EXPECT_FALSE(out.finished);
        EXPECT_TRUE(out.failure.has_value());
        EXPECT_EQ(stageAtEnd, 0);
        EXPECT_TRUE(writes().isEmpty());
    }
}

} // namespace SubmitUserPresetRequestTests
