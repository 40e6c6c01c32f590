#include <base/presetdsp/presetfilters.h>
#include <base/presettree/dpreset.h>
#include <base/presettree/treeitem.h>
#include <base/protocol/commands/livecommands.h>
#include <domain/livemode/livemodecommands.h>

#include <gtest/gtest.h>

#include <cmath>
#include <tests/domain/userpresets/userpresetfixture.h>
#include <tests/support/logcapture.h>
#include <tests/support/qstringprinter.h>

namespace {

using Lzk::ChangeType;
using Lzk::FirmwareVersionNumber;
using Lzk::LiveCmdGroup;
using Lzk::TIAddr;

// One line per command: "address = value", with " ~" when the device may postpone
// recomputing, "text" before a text.
QString describe(const LiveCmdGroup &group)
{
    QStringList lines;
    for (const Lzk::LiveCmd &cmd : group) {
        QString line = Lzk::addressFromMsg(cmd.first).toString() + QStringLiteral(" = ");
        if (cmd.first.controlFlags & Lzk::tV2LiveCommandMsg::textPayloadBit)
            line += QStringLiteral("text ") + QString::fromLatin1(cmd.second.chopped(1));
        else
            line += QString::number(cmd.first.value);
        if (cmd.first.commandFlags & Lzk::tV2LiveCommandMsg::delayRecomputeBit)
            line += QStringLiteral(" ~");
        lines.append(line);
    }
    return lines.join(u'\n');
}

QString lines(const QStringList &commands)
{
    return commands.join(u'\n');
}

class LiveModeCommands : public UserPresetFixture
{
protected:
    // Output 0 of a user preset with four user EQ bands, then one special high-pass filter of
    // maximum order 6 (three slots, 4 to 6).
    std::unique_ptr<Lzk::DPreset> userPresetWithFilter()
    {
        auto base = basePreset(1, 1);
        const TIAddr out{"device", "output", 0};
        base->writeValue(TIAddr{out, "is-special"}, true, false);
        setSpecials(base.get(), out, QStringLiteral("eq"), {true, true, true, true});
        setSpecialFilters(base.get(), out, {6});
        auto user = userPresetOn(*base);
        user->writeValue(TIAddr{filter, "filtertype"}, 1, false);
        user->writeValue(TIAddr{filter, "frequency"}, 100.0, false);
        user->writeValue(TIAddr{filter, "active"}, true, false);
        return user;
    }

    // Commands the designed sections must give, slot by slot, as the device encodes them.
    static QStringList sectionCommands(const Lzk::DPreset &user, const QList<int> &slotIndices)
    {
        const auto designed = Lzk::buildFilterFromFilterItem(user.itemForAddress(filter), 48000.0);
        QStringList lines;
        for (qsizetype i = 0; i < slotIndices.size(); ++i) {
            const QString eq = QStringLiteral("/device[0]/output[0]/eq[%1]").arg(slotIndices.at(i));
            if (size_t(i) >= designed->sections().size()) {
                lines << eq + QStringLiteral("/active[0] = 0");
                continue;
            }
            const Lzk::BiquadParam &p = designed->sections().at(size_t(i))->param();
            lines << eq + QStringLiteral("/eqtype[0] = %1 ~").arg(int(p.type))
                  << eq + QStringLiteral("/frequency[0] = %1 ~").arg(std::lround(p.freq * 2));
            if (p.type != Lzk::Eqtype::LowPass6 && p.type != Lzk::Eqtype::HighPass6)
                lines << eq + QStringLiteral("/quality[0] = %1 ~").arg(std::lround(p.q * 400));
            lines << eq + QStringLiteral("/active[0] = 1");
        }
        return lines;
    }

    static inline const TIAddr filter{"device", "output", 0, "filter", 0};
};

TEST_F(LiveModeCommands, valueRelevanceFollowsTheDevicesTagSet)
{
    const FirmwareVersionNumber before{1, 0, 3, 2};
    const FirmwareVersionNumber after{1, 0, 3, 3};
    const TIAddr out{"device", "output", 1};
    const TIAddr in{"device", "input", 0};
    struct Case
    {
        int type;
        FirmwareVersionNumber firmware;
        TIAddr address;
        bool relevant;
    };
    const Case cases[] = {
        {176, after, TIAddr{in, "delay192"}, true},
        {177, after, TIAddr{in, "delay"}, false},
        {130, after, TIAddr{out, "delay"}, true},
        {130, after, TIAddr{out, "delay192"}, false},
        {130, before, TIAddr{"device", "stereo-link", 1}, false},
        {130, after, TIAddr{"device", "stereo-link", 1}, true},
        {154, before, TIAddr{"device", "stereo-link", 1}, true},
        {176, before, TIAddr{in, "name"}, true},
        // Indices play no part.
        {130, before, TIAddr{out, "eq", 19, "frequency"}, true},
        {130, after, TIAddr{"context", "base-preset"}, false},
        {176, after, TIAddr{"context", "base-preset"}, false},
        {130, after, TIAddr{"matrix", "input", 0, "output", 1, "matrix"}, false},
        {130, after, TIAddr{out, "filter", 0, "filtertype"}, false},
        {130, after, TIAddr{out, "filter", 0, "characteristic"}, true},
        {130, after, TIAddr{out, "filter", 0, "order"}, true},
        {176, after, TIAddr{out, "filter", 0, "order"}, false},
        {130, after, TIAddr{}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "type " << c.type << " fw " << c.firmware.toString().toStdString() << " "
                     << c.address.toString().toStdString());
        EXPECT_EQ(Lzl::isLiveModeRelevantV(c.address, device(c.type, c.firmware)), c.relevant);
    }
}

TEST_F(LiveModeCommands, onlyEqBandsOfAmp2TravelAsStructureChanges)
{
    const TIAddr in{"device", "input", 0};
    struct Case
    {
        int type;
        TIAddr parent;
        ChangeType change;
        TIAddr relative;
        bool relevant;
    };
    const Case cases[] = {
        {176, in, ChangeType::Add, TIAddr{"eq", 3}, true},
        {177, in, ChangeType::Remove, TIAddr{"eq", 0}, true},
        {176, in, ChangeType::Other, TIAddr{"eq", 3}, false},
        {176, in, ChangeType::Add, TIAddr{"speaker-preset-ref"}, false},
        {176, TIAddr{}, ChangeType::Add, TIAddr{"eq", 3}, false},
        {130, TIAddr{"device", "output", 0}, ChangeType::Add, TIAddr{"eq", 3}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " change " << int(c.change) << " "
                                        << c.relative.toString().toStdString());
        EXPECT_EQ(Lzl::isLiveModeRelevantS(c.parent, c.change, c.relative, device(c.type)),
                  c.relevant);
    }
}

TEST_F(LiveModeCommands, otherPresetTypesGiveTheItemAloneAndTextStandsAlone)
{
    auto amp2 = emptyPreset(Lzk::PresetTypes::DaGlobal);
    amp2->setNChildren(TIAddr{"device"}, QStringLiteral("input"), 1);
    const TIAddr gain{"device", "input", 0, "gain"};
    amp2->writeValue(gain, -6.0, false);
    const auto [numeric, numericAlone] = Lzl::buildLiveModeCmdGroupV(gain, amp2.get(), true);
    EXPECT_EQ(describe(numeric), "/device[0]/input[0]/gain[0] = 740 ~");
    EXPECT_FALSE(numericAlone);

    const TIAddr name{"device", "input", 0, "name"};
    amp2->writeValue(name, QStringLiteral("Left"), false);
    const auto [text, textAlone] = Lzl::buildLiveModeCmdGroupV(name, amp2.get(), false);
    EXPECT_EQ(describe(text), "/device[0]/input[0]/name[0] = text Left");
    EXPECT_TRUE(textAlone);

    // A ZPR base preset's filter is a plain item too.
    auto base = basePreset(1, 1);
    setSpecialFilters(base.get(), TIAddr{"device", "output", 0}, {4});
    const auto [one, alone]
        = Lzl::buildLiveModeCmdGroupV(TIAddr{filter, "order"}, base.get(), false);
    EXPECT_EQ(one.size(), 1);
    EXPECT_FALSE(alone);
}

TEST_F(LiveModeCommands, userFilterFillsItsSlotsAndSwitchesTheRestOff)
{
    auto user = userPresetWithFilter();
    ASSERT_EQ(Lzl::Pup::biquadIndicesForFilter(user.get(), filter), (QList<int>{4, 5, 6}));

    struct Case
    {
        const char *what;
        int characteristic;
        int order;
        int sections;
        bool withQuality;
    };
    // Butterworth order 4: two second-order sections; order 1: one first-order section.
    const Case cases[] = {
        {"two second-order sections", 2, 4, 2, true},
        {"one first-order section", 2, 1, 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        user->writeValue(TIAddr{filter, "characteristic"}, c.characteristic, false);
        user->writeValue(TIAddr{filter, "order"}, c.order, false);
        const TIAddr changed{filter, "order"};
        const auto [group, standalone] = Lzl::buildLiveModeCmdGroupV(changed, user.get(), false);

        const auto designed = Lzk::buildFilterFromFilterItem(user->itemForAddress(filter), 48000.0);
        ASSERT_EQ(int(designed->sections().size()), c.sections);
        const Lzk::Eqtype expectedType
            = c.withQuality ? Lzk::Eqtype::HighPass12 : Lzk::Eqtype::HighPass6;
        EXPECT_EQ(designed->sections().front()->param().type, expectedType);

        // The device counts orders from 0.
        QStringList expected{
            QStringLiteral("/device[0]/output[0]/filter[0]/order[0] = %1").arg(c.order - 1)};
        expected << sectionCommands(*user, {4, 5, 6});
        EXPECT_EQ(describe(group), lines(expected));
        EXPECT_EQ(group.size(), c.withQuality ? 10 : 6);
        EXPECT_TRUE(standalone);
    }
}

TEST_F(LiveModeCommands, inactiveUserFilterSwitchesItsSlotsOff)
{
    auto user = userPresetWithFilter();
    user->writeValue(TIAddr{filter, "active"}, false, false);
    const auto [group, standalone]
        = Lzl::buildLiveModeCmdGroupV(TIAddr{filter, "active"}, user.get(), true);
    EXPECT_EQ(describe(group),
              lines({"/device[0]/output[0]/filter[0]/active[0] = 0 ~",
                     "/device[0]/output[0]/eq[4]/active[0] = 0",
                     "/device[0]/output[0]/eq[5]/active[0] = 0",
                     "/device[0]/output[0]/eq[6]/active[0] = 0"}));
    EXPECT_TRUE(standalone);
}

TEST_F(LiveModeCommands, filterWithoutSlotsOrUndesignableGivesNoSections)
{
    // Without base preset no slot is known: the item alone.
    auto user = userPresetWithFilter();
    auto orphan = user->clone();
    orphan->setContext(std::make_shared<Lzl::UserPresetContext>());
    const auto [alone, standalone]
        = Lzl::buildLiveModeCmdGroupV(TIAddr{filter, "frequency"}, orphan.get(), false);
    EXPECT_EQ(alone.size(), 1);
    EXPECT_FALSE(standalone);

    // A Bessel filter of order 12 cannot be designed; its slots go off instead of the design
    // error escaping into the live syncer.
    user->writeValue(TIAddr{filter, "characteristic"}, 1, false);
    user->writeValue(TIAddr{filter, "order"}, 12, false);
    ZkTest::LogCapture log;
    const auto [group, several]
        = Lzl::buildLiveModeCmdGroupV(TIAddr{filter, "order"}, user.get(), false);
    EXPECT_EQ(describe(group),
              lines({"/device[0]/output[0]/filter[0]/order[0] = 11",
                     "/device[0]/output[0]/eq[4]/active[0] = 0",
                     "/device[0]/output[0]/eq[5]/active[0] = 0",
                     "/device[0]/output[0]/eq[6]/active[0] = 0"}));
    EXPECT_TRUE(several);
    EXPECT_TRUE(log.contains(QStringLiteral("cannot be designed")));
}

TEST_F(LiveModeCommands, postFirDelayPutsTheDevicesOutputDelayFirst)
{
    auto base = basePreset(1, 3);
    base->writeValue(TIAddr{"device", "output", 2, "pre-fir-delay"}, 48, false);
    auto user = userPresetOn(*base);
    const TIAddr postFir{"device", "output", 2, "post-fir-delay"};
    user->writeValue(postFir, 96, false);

    const auto [group, standalone] = Lzl::buildLiveModeCmdGroupV(postFir, user.get(), false);
    EXPECT_EQ(describe(group),
              lines({"/device[0]/output[2]/delay[0] = 144",
                     "/device[0]/output[2]/post-fir-delay[0] = 96"}));
    EXPECT_TRUE(standalone);
}

TEST_F(LiveModeCommands, addedBandIsSetUpInSixStepsAndRemovedOneSwitchedOff)
{
    auto amp2 = emptyPreset(Lzk::PresetTypes::DaGlobal);
    const TIAddr in{"device", "input", 0};
    amp2->setNChildren(TIAddr{"device"}, QStringLiteral("input"), 1);
    amp2->setNChildren(in, QStringLiteral("eq"), 3);
    const TIAddr band{in, "eq", 2};
    amp2->writeValue(TIAddr{band, "eqtype"}, 4, false);
    amp2->writeValue(TIAddr{band, "frequency"}, 1000.0, false);
    amp2->writeValue(TIAddr{band, "quality"}, 2.0, false);
    amp2->writeValue(TIAddr{band, "gain"}, -3.0, false);
    amp2->writeValue(TIAddr{band, "active"}, true, false);

    EXPECT_EQ(
        describe(Lzl::buildLiveModeCmdGroupS(in, ChangeType::Add, TIAddr{"eq", 2}, amp2.get())),
        lines({"/device[0]/input[0]/eq[2] = 1 ~",
               "/device[0]/input[0]/eq[2]/eqtype[0] = 4 ~",
               "/device[0]/input[0]/eq[2]/frequency[0] = 2000 ~",
               "/device[0]/input[0]/eq[2]/quality[0] = 800 ~",
               "/device[0]/input[0]/eq[2]/gain[0] = 770 ~",
               "/device[0]/input[0]/eq[2]/active[0] = 1"}));
    EXPECT_EQ(
        describe(Lzl::buildLiveModeCmdGroupS(in, ChangeType::Remove, TIAddr{"eq", 2}, amp2.get())),
        "/device[0]/input[0]/eq[2] = 0");
}

} // namespace
