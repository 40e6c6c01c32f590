#include "userpresetfixture.h"

#include <base/presettree/presettreeutils.h>
#include <base/presettree/treeitem.h>
#include <base/presettree/treeitemaddresshelper.h>
#include <base/presettree/treeitemerror.h>

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <tests/support/exceptionmessage.h>
#include <tests/support/qstringprinter.h>

namespace {

using Lzk::DPreset;
using Lzk::TIAddr;
using Lzl::Pup::UserPresetError;

const TIAddr dev{"device"};

TIAddr input(int i)
{
    return TIAddr{"device", "input", i};
}

TIAddr output(int j)
{
    return TIAddr{"device", "output", j};
}

class Pup : public UserPresetFixture
{
protected:
    static int count(const DPreset &preset, const TIAddr &parent, const char *tag)
    {
        return preset.nChildren(parent, QString::fromLatin1(tag));
    }

    // Two inputs (room EQ flags T F T on input 0), two outputs: output 0 user-controllable
    // with one special EQ of three, special filters of maximum orders 4 and 10 and
    // configurable limiters; output 1 not user-controllable, one special EQ, no limiters.
    static std::unique_ptr<DPreset> typicalBase()
    {
        auto base = basePreset(2, 2);
        setSpecials(base.get(), input(0), QStringLiteral("eq"), {true, false, true});
        base->writeValue(TIAddr{output(0), "is-special"}, true, false);
        base->writeValue(TIAddr{output(0), "limiter-configurable"}, true, false);
        setSpecials(base.get(), output(0), QStringLiteral("eq"), {false, true, false});
        setSpecialFilters(base.get(), output(0), {4, 10});
        setSpecials(base.get(), output(1), QStringLiteral("eq"), {true});
        return base;
    }
};

TEST_F(Pup, adaptingShapesTheUserPresetAfterTheBaseFlags)
{
    const auto base = typicalBase();
    auto user = emptyPreset(Lzk::PresetTypes::ZprUser);
    Lzl::Pup::adaptStructureToBasePreset(user.get(), base.get());

    EXPECT_EQ(count(*user, dev, "input"), 2);
    EXPECT_EQ(count(*user, dev, "stereo-link"), 1);
    EXPECT_EQ(count(*user, input(0), "eq"), 2);
    EXPECT_EQ(count(*user, input(1), "eq"), 0);
    EXPECT_EQ(count(*user, dev, "output"), 2);
    struct Case
    {
        int output;
        bool active;
        int eqs;
        int filters;
        int limiterParts;
    };
    // An output the user may not change still gets its special EQs.
    for (const Case &c : {Case{0, true, 1, 2, 1}, Case{1, false, 1, 0, 0}}) {
        SCOPED_TRACE(c.output);
        EXPECT_EQ(user->readValue(TIAddr{output(c.output), "active"}).toBool(), c.active);
        EXPECT_EQ(count(*user, output(c.output), "eq"), c.eqs);
        EXPECT_EQ(count(*user, output(c.output), "filter"), c.filters);
        for (const char *tag : {"peaklimiter", "rmslimiter", "impedance", "maxw", "extgain"})
            EXPECT_EQ(count(*user, output(c.output), tag), c.limiterParts) << tag;
    }
    EXPECT_EQ(Lzl::Pup::verifyStructureCompatible(user.get(), base.get()), QString());

    // Adapting again changes neither structure nor values.
    user->writeValue(TIAddr{input(0), "eq", 1, "gain"}, 4.5, false);
    const auto once = user->clone();
    Lzl::Pup::adaptStructureToBasePreset(user.get(), base.get());
    EXPECT_TRUE(Lzk::areValuesIdentical(once->deviceItem(), user->deviceItem()));
}

TEST_F(Pup, adaptingToTooManyInputsFailsBeforeChangingAnything)
{
    const auto base = basePreset(5, 1);
    auto user = emptyPreset(Lzk::PresetTypes::ZprUser);
    const auto before = user->clone();
    EXPECT_THROW(Lzl::Pup::adaptStructureToBasePreset(user.get(), base.get()),
                 Lzk::IllegalChildArraySizeError);
    EXPECT_TRUE(Lzk::areValuesIdentical(before->deviceItem(), user->deviceItem()));
}

TEST_F(Pup, verificationNamesTheFirstMismatch)
{
    const auto base = typicalBase();
    struct Case
    {
        const char *what;
        std::function<void(DPreset &)> change;
        QString message;
    };
    const Case cases[] = {
        {"input count and output count",
         [](DPreset &u) {
             u.setNChildren(dev, QStringLiteral("input"), 3);
             u.setNChildren(dev, QStringLiteral("output"), 3);
         },
         QStringLiteral("verifyStructure: Input number mismatch")},
        {"output count",
         [](DPreset &u) { u.setNChildren(dev, QStringLiteral("output"), 1); },
         QStringLiteral("verifyStructure: Output number mismatch")},
        {"input EQs",
         [](DPreset &u) { u.setNChildren(input(1), QStringLiteral("eq"), 1); },
         QStringLiteral("verifyStructure: EQ number mismatch on /device[0]/input[1]")},
        {"active flag before EQ count",
         [](DPreset &u) {
             u.writeValue(TIAddr{output(1), "active"}, true, false);
             u.setNChildren(output(1), QStringLiteral("eq"), 3);
         },
         QStringLiteral("verifyStructure: active/user mismatch on /device[0]/output[1]")},
        {"output EQs",
         [](DPreset &u) { u.setNChildren(output(0), QStringLiteral("eq"), 0); },
         QStringLiteral("verifyStructure: EQ number mismatch on /device[0]/output[0]")},
        {"filters",
         [](DPreset &u) { u.setNChildren(output(0), QStringLiteral("filter"), 3); },
         QStringLiteral("verifyStructure: Filter number mismatch on /device[0]/output[0]")},
        {"limiters",
         [](DPreset &u) { u.setNChildren(output(0), QStringLiteral("peaklimiter"), 0); },
         QStringLiteral("verifyStructure: nPeaklimiter mismatch on /device[0]/output[0]")},
        {"amplifier gain where limiters are not configurable",
         [](DPreset &u) { u.setNChildren(output(1), QStringLiteral("extgain"), 1); },
         QStringLiteral("verifyStructure: nExtgain mismatch on /device[0]/output[1]")},
        {"stereo links and values do not count",
         [](DPreset &u) {
             u.setNChildren(dev, QStringLiteral("stereo-link"), 0);
             u.writeValue(TIAddr{input(0), "gain"}, -12.0, false);
         },
         QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto user = emptyPreset(Lzk::PresetTypes::ZprUser);
        Lzl::Pup::adaptStructureToBasePreset(user.get(), base.get());
        c.change(*user);
        EXPECT_EQ(Lzl::Pup::verifyStructureCompatible(user.get(), base.get()), c.message);
    }
}

TEST_F(Pup, referenceKeepsNameAndIndexByte)
{
    auto user = emptyPreset(Lzk::PresetTypes::ZprUser);
    for (const int index : {0, 17, 255}) {
        SCOPED_TRACE(index);
        Lzl::Pup::setPresetReference(user.get(), QStringLiteral("Club"), index);
        EXPECT_EQ(user->readValue(TIAddr{"device", "base", "name"}).toString(),
                  QStringLiteral("Club"));
        EXPECT_EQ(Lzl::Pup::basePresetIndex(user.get()),
                  (Lzk::PresetInfoList::Index{quint8(index), false, 0}));
    }
    // A preset that is no user preset has no reference.
    const auto base = basePreset(1, 1);
    EXPECT_THROW(Lzl::Pup::basePresetIndex(base.get()), Lzk::ChildNotFoundError);
}

TEST_F(Pup, restoringTakesBaseValuesForSpecialItemsAndConfigurableLimiters)
{
    auto base = basePreset(2, 2);
    base->writeValue(TIAddr{"device", "name"}, QStringLiteral("Club"), false);
    base->writeValue(TIAddr{input(1), "gain"}, -3.0, false);
    base->writeValue(TIAddr{output(0), "limiter-configurable"}, true, false);
    base->writeValue(TIAddr{output(0), "band-rmslimiter", 0, "powerthreshold"}, 400.0, false);
    // A peak limiter's power threshold is optional in the base preset.
    base->setNChildren(
        TIAddr{output(0), "band-peaklimiter", 0}, QStringLiteral("powerthreshold"), 1);
    base->writeValue(TIAddr{output(0), "band-peaklimiter", 0, "powerthreshold"}, 900.0, false);
    // Bands 1 and 4 of six are the user's.
    setSpecials(
        base.get(), output(1), QStringLiteral("eq"), {false, true, false, false, true, false});
    base->writeValue(TIAddr{output(1), "eq", 1, "frequency"}, 500.0, false);
    base->writeValue(TIAddr{output(1), "eq", 4, "frequency"}, 4000.0, false);
    base->writeValue(TIAddr{output(1), "eq", 3, "frequency"}, 2500.0, false);
    setSpecialFilters(base.get(), output(0), {4});
    base->writeValue(TIAddr{output(0), "filter", 0, "frequency"}, 80.0, false);

    auto user = emptyPreset(Lzk::PresetTypes::ZprUser);
    Lzl::Pup::adaptStructureToBasePreset(user.get(), base.get());
    user->writeValue(TIAddr{dev, "stereo-link", 0}, true, false);
    user->writeValue(TIAddr{output(1), "eq", 0, "frequency"}, 100.0, false);
    Lzl::Pup::restoreDefaultValues(user.get(), base.get());

    EXPECT_EQ(Lzk::TreeItemAddressHelper::readPresetName(user.get()), QStringLiteral("Club"));
    // The base preset has no stereo links: the user's are cleared, none copied.
    EXPECT_FALSE(user->readValue(TIAddr{dev, "stereo-link", 0}).toBool());
    EXPECT_DOUBLE_EQ(user->readValue(TIAddr{input(1), "gain"}).toDouble(), -3.0);
    EXPECT_DOUBLE_EQ(user->readValue(TIAddr{output(1), "eq", 0, "frequency"}).toDouble(), 500.0);
    EXPECT_DOUBLE_EQ(user->readValue(TIAddr{output(1), "eq", 1, "frequency"}).toDouble(), 4000.0);
    EXPECT_DOUBLE_EQ(user->readValue(TIAddr{output(0), "filter", 0, "frequency"}).toDouble(), 80.0);
    EXPECT_DOUBLE_EQ(
        user->readValue(TIAddr{output(0), "rmslimiter", 0, "powerthreshold"}).toDouble(), 400.0);
    EXPECT_DOUBLE_EQ(
        user->readValue(TIAddr{output(0), "peaklimiter", 0, "powerthreshold"}).toDouble(), 900.0);
}

TEST_F(Pup, restoringRefusesPresetsThatDoNotFit)
{
    const auto base = typicalBase();
    auto user = emptyPreset(Lzk::PresetTypes::ZprUser);
    Lzl::Pup::adaptStructureToBasePreset(user.get(), base.get());

    auto fewerInputs = user->clone();
    fewerInputs->setNChildren(dev, QStringLiteral("input"), 1);
    const auto before = fewerInputs->clone();
    EXPECT_THROW_MESSAGE(Lzl::Pup::restoreDefaultValues(fewerInputs.get(), base.get()),
                         UserPresetError,
                         "restoreDefaultValues failed due to preset structure mismatch");
    EXPECT_TRUE(Lzk::areValuesIdentical(before->deviceItem(), fewerInputs->deviceItem()));

    // One EQ more than the base preset's special EQs.
    user->setNChildren(output(0), QStringLiteral("eq"), 2);
    EXPECT_THROW_MESSAGE(Lzl::Pup::restoreDefaultValues(user.get(), base.get()),
                         UserPresetError,
                         "UP has 2 filters, 1 expected");
    // Fewer items than special ones fail at the first missing item.
    user->setNChildren(output(0), QStringLiteral("eq"), 0);
    EXPECT_THROW(Lzl::Pup::restoreDefaultValues(user.get(), base.get()), Lzk::ChildNotFoundError);
}

TEST_F(Pup, filterSlotsFollowTheChannelsEqsAndTheMaximumOrders)
{
    auto base = basePreset(1, 1);
    setSpecials(base.get(), output(0), QStringLiteral("eq"), {true, true, true, true});
    setSpecialFilters(base.get(), output(0), {4, 2, 10});
    // The middle filter is not the user's and takes no slots.
    base->writeValue(TIAddr{output(0), "filter", 1, "is-special"}, false, false);
    const auto user = userPresetOn(*base);

    const TIAddr filter0{output(0), "filter", 0};
    EXPECT_EQ(Lzl::Pup::biquadIndicesForFilter(user.get(), filter0), (QList<int>{4, 5}));
    EXPECT_EQ(Lzl::Pup::biquadIndicesForFilter(user.get(), TIAddr{output(0), "filter", 1}),
              (QList<int>{6, 7, 8, 9, 10}));
    EXPECT_TRUE(
        Lzl::Pup::biquadIndicesForFilter(user.get(), TIAddr{output(0), "filter", 2}).isEmpty());

    // The order the user sets does not move the slots.
    user->writeValue(TIAddr{filter0, "order"}, 1, false);
    EXPECT_EQ(Lzl::Pup::biquadIndicesForFilter(user.get(), filter0), (QList<int>{4, 5}));

    auto orphan = user->clone();
    orphan->setContext(std::make_shared<Lzl::UserPresetContext>());
    EXPECT_TRUE(Lzl::Pup::biquadIndicesForFilter(orphan.get(), filter0).isEmpty());
}

TEST(PupNaming, suggestionCarriesDateAndTimeWithinANameLength)
{
    EXPECT_EQ(Lzl::Pup::dateTimeBasedPresetNamingSuggestion(
                  QDateTime(QDate(2026, 12, 15), QTime(15, 3, 59))),
              QStringLiteral("Preset 26-12-15 15:03"));
    const QString now = Lzl::Pup::dateTimeBasedPresetNamingSuggestion();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Preset \\d\\d-\\d\\d-\\d\\d \\d\\d:\\d\\d$"))
                    .match(now)
                    .hasMatch())
        << now.toStdString();
    EXPECT_LE(now.size(), Lzk::DPreset::maximumNameLength());
}

} // namespace
