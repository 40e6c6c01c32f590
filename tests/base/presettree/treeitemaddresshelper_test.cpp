#include "shippeddescription.h"

#include <base/presettree/dpreset.h>
#include <base/presettree/treeitem.h>
#include <base/presettree/treeitemaddresshelper.h>
#include <base/presettree/treeitemerror.h>

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace Lzk;
namespace H = Lzk::TreeItemAddressHelper;

namespace {

// ZPR developer presets: 1..8 inputs, 1..6 outputs, EQs 0..20 per channel.
class AddressHelper : public ShippedZprPresetTest
{
protected:
    static std::unique_ptr<DPreset> preset(int inputs, int outputs)
    {
        auto p = std::make_unique<DPreset>(s_description.get());
        p->setNChildren({"device"}, "input", inputs);
        p->setNChildren({"device"}, "output", outputs);
        return p;
    }
};

TIAddr gainOf(const TIAddr &channel)
{
    return channel.child(QStringLiteral("gain"), 0);
}

} // namespace

TEST_F(AddressHelper, standardAddressesAndCounts)
{
    EXPECT_EQ(H::out(3).toString(), "/device[0]/output[3]");
    EXPECT_EQ(H::in(0).toString(), "/device[0]/input[0]");
    EXPECT_EQ(H::allChannels().toString(), "TIBaddr(/device[0]/input[*],/device[0]/output[*])");

    auto p = preset(2, 4);
    EXPECT_EQ(H::nInputs(p.get()), 2);
    EXPECT_EQ(H::nOutputs(p.get()), 4);
    p->writeValue(gainOf(H::in(1)), -1.0, false);
    const QList<QVariant> gains
        = H::readList(p.get(),
                      TIBAddr{"device", "input", TIBAddr::Wildcard(), "gain"}
                          << TIBAddr{"device", "output", TIBAddr::Wildcard(), "gain"});
    EXPECT_EQ(gains.size(), 6);
    EXPECT_EQ(gains.at(1), QVariant(-1.0));
    EXPECT_EQ(H::readList(p.get(), H::allChannels()).size(), 6);
    EXPECT_EQ(H::readIntList(p.get(), TIBAddr{"device", "output", TIBAddr::Wildcard(), "delay"}),
              (QList<int>{0, 0, 0, 0}));
    EXPECT_EQ(
        boolValuesForAddress(p.get(), TIBAddr{"device", "input", TIBAddr::Wildcard(), "mute"}),
        (QList<bool>{false, false}));
    EXPECT_EQ(
        floatValuesForAddress(p.get(), TIBAddr{"device", "input", TIBAddr::Wildcard(), "gain"}),
        (QList<float>{0.0f, -1.0f}));
    EXPECT_EQ(H::readPresetName(p.get()), "NoName");
}

TEST_F(AddressHelper, guardedReads)
{
    auto p = preset(1, 1);
    EXPECT_EQ(H::nUnits(p.get()), -1);
    EXPECT_EQ(readValueOr<int>(nullptr, {"device", "samplerate"}, 7), 7);
    EXPECT_EQ(readValueOr<double>(p.get(), {}, 7.5), 7.5);
    EXPECT_EQ(readValueOr<double>(p.get(), gainOf(H::in(3)), 7.5), 7.5);
    // A text that is no number reads as 0, not as the fallback.
    EXPECT_EQ(readValueOr<int>(p.get(), {"device", "name"}, 7), 0);
    EXPECT_EQ(readValueOr<bool>(p.get(), {"device", "auto-pre-delay"}, false), true);

    EXPECT_EQ(H::itemOrNull(p.get(), {}), nullptr);
    EXPECT_EQ(p->itemForAddressOrNull({}), p->rootItem());
    EXPECT_EQ(H::itemOrNull(nullptr, H::in(0)), nullptr);
    EXPECT_NE(H::itemOrNull(p.get(), H::in(0)), nullptr);

    EXPECT_EQ(H::readSamplerateEnum(nullptr), Samplerate::Sr44100);
    EXPECT_EQ(H::readSamplerateEnum(p.get()), Samplerate::Sr48000);
    p->writeValue({"device", "samplerate"}, 192000, false);
    EXPECT_EQ(H::readSamplerateEnum(p.get()), Samplerate::Sr192000);
    EXPECT_EQ(H::readXoverType(p.get()), XoverType::Off);
    p->writeValue({"device", "xover-type"}, 3, false);
    EXPECT_EQ(H::readXoverType(p.get()), XoverType::Iir);
    EXPECT_EQ(H::readXoverType(nullptr), XoverType::Off);
}

TEST_F(AddressHelper, isAnyStopsAtTheFirstMatch)
{
    auto p = preset(3, 1);
    p->writeValue(gainOf(H::in(1)), 6.0, false);
    p->writeValue(gainOf(H::in(2)), 6.0, false);
    int calls = 0;
    EXPECT_TRUE(H::isAny(
        p.get(), TIBAddr{"device", "input", TIBAddr::Wildcard(), "gain"}, [&](const QVariant &v) {
            ++calls;
            return v.toDouble() > 0;
        }));
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(
        H::isAny(p.get(), TIBAddr{"device", "input", 7}, [](const QVariant &) { return true; }));
}

TEST_F(AddressHelper, writes)
{
    auto p = preset(2, 2);
    QSignalSpy spy(p.get(), &DPreset::valueChanged);
    EXPECT_FALSE(H::tryWrite(p.get(), gainOf(H::in(5)), 1.0));
    EXPECT_TRUE(H::tryWrite(p.get(), gainOf(H::in(0)), 0.0));
    EXPECT_EQ(spy.count(), 0);
    EXPECT_TRUE(H::tryWrite(p.get(), gainOf(H::in(0)), 2.0));
    EXPECT_EQ(spy.count(), 1);
    EXPECT_THROW(H::tryWrite(p.get(), gainOf(H::in(0)), 99.0), IllegalItemData);

    H::writeBatch(p.get(), TIBAddr{"device", "output", TIBAddr::Wildcard(), "mute"}, true);
    EXPECT_EQ(
        boolValuesForAddress(p.get(), TIBAddr{"device", "output", TIBAddr::Wildcard(), "mute"}),
        (QList<bool>{true, true}));

    H::removeAddr(p.get(), H::out(0));
    EXPECT_EQ(H::nOutputs(p.get()), 1);
    EXPECT_THROW(H::removeAddr(p.get(), H::out(0)), IllegalChildArraySizeError);
}

TEST_F(AddressHelper, copiesBetweenPresets)
{
    auto source = preset(2, 2);
    source->setNChildren(H::out(1), "eq", 3);
    source->writeValue(H::out(1).go(u"eq[2]/gain"), -6.0, false);
    source->writeValue(gainOf(H::out(0)), -2.0, false);

    auto target = preset(4, 3);
    H::copyItems(source.get(), H::out(1), target.get(), H::out(2), QStringLiteral("eq"));
    EXPECT_EQ(target->nChildren(H::out(2), "eq"), 3);
    EXPECT_EQ(target->readValue(H::out(2).go(u"eq[2]/gain")), QVariant(-6.0));

    // Values by pattern; the copy stops at the first address the target lacks, and what was
    // written before stays.
    auto small = preset(1, 1);
    EXPECT_THROW(H::copyValuesB(source.get(),
                                small.get(),
                                TIBAddr{"device", "output", TIBAddr::Wildcard(), "gain"}),
                 ChildNotFoundError);
    EXPECT_EQ(small->readValue(gainOf(H::out(0))), QVariant(-2.0));

    target->setNChildren(H::out(0), "eq", 3);
    target->writeValue(gainOf(H::out(0)), 5.0, false);
    copyValuesByRelativeAddrs(source.get(),
                              H::out(1),
                              target.get(),
                              H::out(0),
                              TIBAddr{"eq", 2, "gain"} << TIAddr{"gain"});
    EXPECT_EQ(target->readValue(H::out(0).go(u"eq[2]/gain")), QVariant(-6.0));
    EXPECT_EQ(target->readValue(gainOf(H::out(0))), QVariant(0.0));
    EXPECT_THROW(copyValuesByRelativeAddrs(
                     source.get(), H::out(1), target.get(), H::out(1), TIBAddr{"eq", 2, "gain"}),
                 ChildNotFoundError);

    // Whole outputs: the targets' outputs go, the source's are appended after the inputs.
    auto whole = preset(1, 3);
    whole->writeValue(gainOf(H::out(2)), 3.0, false);
    H::copyItemsB(source.get(), whole.get(), TIBAddr{"device", "output", TIBAddr::Wildcard()});
    EXPECT_EQ(H::nOutputs(whole.get()), 2);
    EXPECT_EQ(whole->readValue(gainOf(H::out(0))), QVariant(-2.0));
    EXPECT_EQ(whole->nChildren(H::out(1), "eq"), 3);
    EXPECT_TRUE(H::isIdWithRespectToAddrs(
        source.get(), whole.get(), TIBAddr{"device", "output", TIBAddr::Wildcard()}));
    EXPECT_EQ(source->nChildren(H::out(1), "eq"), 3);
}

TEST_F(AddressHelper, copyItemsBTakesAnItemNamedTwiceOnce)
{
    auto source = preset(1, 2);
    source->writeValue(gainOf(H::out(1)), -4.0, false);
    auto target = preset(1, 3);
    const TIBAddr patterns = TIBAddr::fromString(u"/device/output[*],/device/output[1]");

    H::copyItemsB(source.get(), target.get(), patterns);
    EXPECT_EQ(H::nOutputs(target.get()), 2);
    EXPECT_EQ(target->readValue(gainOf(H::out(1))), QVariant(-4.0));
    EXPECT_TRUE(H::isIdWithRespectToAddrs(
        source.get(), target.get(), TIBAddr{"device", "output", TIBAddr::Wildcard()}));
}

TEST_F(AddressHelper, tryCopyItemsReportsUnevenCounts)
{
    auto two = preset(2, 1);
    two->setNChildren(H::in(0), "eq", 1);
    two->setNChildren(H::in(1), "eq", 2);
    auto four = preset(4, 1);
    four->setNChildren(H::in(3), "eq", 5);
    const TIBAddr inputs{"device", "input", TIBAddr::Wildcard()};

    EXPECT_EQ(H::tryCopyItems(two.get(), four.get(), inputs, QStringLiteral("eq")), 1);
    EXPECT_EQ(four->nChildren(H::in(0), "eq"), 1);
    EXPECT_EQ(four->nChildren(H::in(1), "eq"), 2);
    EXPECT_EQ(four->nChildren(H::in(3), "eq"), 5);

    EXPECT_EQ(H::tryCopyItems(four.get(), two.get(), inputs, QStringLiteral("eq")), 2);
    EXPECT_EQ(H::tryCopyItems(two.get(), preset(2, 1).get(), inputs, QStringLiteral("eq")), 0);
}

TEST_F(AddressHelper, identityWithRespectToAddresses)
{
    auto a = preset(2, 2);
    auto b = preset(2, 2);
    EXPECT_TRUE(H::isIdWithRespectToAddrs(a.get(), b.get(), H::allChannels()));
    EXPECT_TRUE(H::isIdWithRespectToAddrs(a.get(), b.get(), TIBAddr{"device", "input", 9}));
    b->writeValue(gainOf(H::in(1)), 0.05, false); // rounds to 0.1 on the device grid
    EXPECT_FALSE(H::isIdWithRespectToAddrs(a.get(), b.get(), H::allChannels()));
    EXPECT_TRUE(H::isIdWithRespectToAddrs(
        a.get(), b.get(), TIBAddr{"device", "output", TIBAddr::Wildcard()}));
    auto c = preset(2, 3);
    EXPECT_FALSE(H::isIdWithRespectToAddrs(a.get(), c.get(), H::allChannels()));
}
