#include "zprtestpresets.h"

#include <base/binary/binaryerrors.h>
#include <base/core/littleendian.h>

using namespace ZprBin;
using Lzk::DPreset;
using Lzk::TreeItem;

namespace {

class ZprUserMapper : public ZprDefinitions
{
protected:
    static QByteArray write(const DPreset &preset)
    {
        return UserPresetBinaryFileMapper(s_user).binaryFromPreset(preset);
    }
    static std::unique_ptr<DPreset> read(const QByteArray &image)
    {
        return UserPresetBinaryFileMapper(s_user).presetFromBinary(image);
    }

    // A module preset whose output 0 has special filters of these maximum orders.
    static std::unique_ptr<DPreset> basePreset(const QList<int> &specialMaxOrders)
    {
        auto base = makePreset(zprPresetType);
        resize(*base, "output", 3);
        if (specialMaxOrders.size() < 3)
            addFilter(output(*base, 0), 2, true, false); // not special: takes no user biquads
        for (int maxOrder : specialMaxOrders)
            addFilter(output(*base, 0), 2, true, true, maxOrder);
        return base;
    }

    static void attachBase(DPreset &user, DPreset *base)
    {
        user.setContext(std::make_shared<BasePresetContext>(base));
    }

    static QList<QString> childTags(const TreeItem *item)
    {
        QList<QString> tags;
        for (const TreeItem *child : item->children())
            tags.append(child->xmlTag());
        return tags;
    }
};

} // namespace

TEST_F(ZprUserMapper, headerDeviceAndStereoLinks)
{
    auto preset = makePreset(zprUserPresetType);
    preset->deviceItem()->child(u"base", 0)->setChildData(u"preset-idx", 201);
    const QByteArray image = write(*preset);
    const File file(image);
    const Lzk::FileBlock header = file.fileBlock();
    EXPECT_EQ(header.fileVersion(), 1u);
    EXPECT_EQ(header.presetTypeId(), zprUserPresetType);
    EXPECT_EQ(quint8(image.at(47)), 201);
    EXPECT_EQ(header.nLimiterOutput(), 2);
    EXPECT_EQ(header.nHardwareoutputs(), 0);
    EXPECT_EQ(file.deviceBlock().value().stereoLinks, 0);
    EXPECT_EQ(file.deviceBlock().completeFirLength(), 0);
    EXPECT_EQ(header.flags(), Lzk::tFile::FileValidFlag);

    const auto back = read(image);
    EXPECT_EQ(back->deviceItem()->childCountByXmlTag(u"stereo-link"), 0);
    EXPECT_EQ(back->deviceItem()->child(u"base", 0)->childData(u"preset-idx", 0).toInt(), 201);

    resize(*preset, "input", 4);
    resize(*preset, "stereo-link", 3);
    preset->deviceItem()->child(u"stereo-link", 2)->setData(true);
    const auto linked = read(write(*preset));
    ASSERT_EQ(linked->deviceItem()->childCountByXmlTag(u"stereo-link"), 3);
    EXPECT_TRUE(linked->deviceItem()->child(u"stereo-link", 2)->value().toBool());
    EXPECT_FALSE(linked->deviceItem()->child(u"stereo-link", 0)->value().toBool());
}

TEST_F(ZprUserMapper, limiterAndAmplifierChildrenFollowTheConfigurableBit)
{
    const struct
    {
        bool peak, rms, maxw;
        quint16 bits;       // limiter configurable, user amplifier
        bool readsChildren; // all five come back
    } cases[] = {
        {true, false, false, 0, false},
        {true, true, false, tOutput::LimiterConfigurableFlag, true},
        {true, true, true, tOutput::LimiterConfigurableFlag | tOutput::UserAmpFlag, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bits);
        auto preset = makePreset(zprUserPresetType);
        TreeItem *out = output(*preset, 0);
        out->setChildData(u"active", true);
        if (c.peak)
            out->createChild(u"peaklimiter")->setChildData(u"powerthreshold", 250.0);
        if (c.rms)
            out->createChild(u"rmslimiter")->setChildData(u"release-rate", 12.5);
        if (c.maxw)
            out->createChild(u"maxw")->setData(800.0);
        const QByteArray image = write(*preset);
        const File file(image);
        const OutputBlock block = file.deviceBlock().output(0);
        EXPECT_EQ(block.value().status & 0x0601, c.bits | tOutput::ActiveFlag);
        EXPECT_EQ(block.bandPeaklimiter(0).powerthreshold(), 250);

        const auto back = read(image);
        const QList<QString> tags = childTags(output(*back, 0));
        for (const char *tag : {"extgain", "maxw", "impedance", "peaklimiter", "rmslimiter"})
            EXPECT_EQ(tags.contains(QLatin1StringView(tag)), c.readsChildren) << tag;
        EXPECT_TRUE(output(*back, 0)->childData(u"active", 0).toBool());
        if (c.readsChildren) {
            EXPECT_EQ(output(*back, 0)->child(u"rmslimiter", 0)->childData(u"release-rate", 0),
                      12.5);
        }
    }
}

TEST_F(ZprUserMapper, specialFilterSectionsFollowTheEqs)
{
    auto base = basePreset({4, 2});
    auto preset = makePreset(zprUserPresetType);
    attachBase(*preset, base.get());
    TreeItem *out = output(*preset, 0);
    for (int i = 0; i < 5; ++i)
        addEq(out, 200.0 + i, 1.0);
    addFilter(out, 4, true);  // pairs with max-order 4: two designed sections
    addFilter(out, 1, false); // pairs with max-order 2: inactive, still reserved
    const File file(write(*preset));
    const OutputBlock block = file.deviceBlock().output(0);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(block.biquad(i).flags & 0xC000, 0xC000) << i;
    for (int i : {5, 6}) {
        EXPECT_EQ(block.biquad(i).flags & 0xF0FF, 0x9000) << i;
        EXPECT_NE(block.biquad(i).frequency, 0) << i;
    }
    EXPECT_EQ(block.biquad(7).flags, 0x8000);
    EXPECT_EQ(block.biquad(8).flags, 0);
    EXPECT_EQ(block.filter(1).flags & Lzk::tFilter::ValidFlag, Lzk::tFilter::ValidFlag);

    // A design with fewer sections than the base reserves leaves valid, inactive records.
    auto wide = basePreset({6});
    attachBase(*preset, wide.get());
    const File widened(write(*preset));
    const OutputBlock w = widened.deviceBlock().output(0);
    EXPECT_EQ(w.biquad(5).flags & 0xF000, 0x9000);
    EXPECT_EQ(w.biquad(6).flags & 0xF000, 0x9000);
    EXPECT_EQ(w.biquad(7).flags, 0x8000);
    EXPECT_EQ(w.biquad(8).flags, 0);

    // Without a base preset only the filter records are written.
    preset->setContext(nullptr);
    const File plain(write(*preset));
    EXPECT_EQ(plain.deviceBlock().output(0).biquad(5).flags, 0);
    EXPECT_EQ(plain.deviceBlock().output(0).filter(0).flags & Lzk::tFilter::ValidFlag,
              Lzk::tFilter::ValidFlag);
}

TEST_F(ZprUserMapper, refusesWhatTheBasePresetCannotPair)
{
    // Two special base filters, one user filter: the second has no partner.
    auto base = basePreset({2, 2});
    auto preset = makePreset(zprUserPresetType);
    attachBase(*preset, base.get());
    addFilter(output(*preset, 0), 2, true);
    EXPECT_THROW(write(*preset), Lzk::TreeExportFailure);

    // 20 EQs and three sections of 5 need 35 of the 32 biquads.
    auto large = basePreset({10, 10, 10});
    preset = makePreset(zprUserPresetType);
    attachBase(*preset, large.get());
    for (int i = 0; i < 3; ++i)
        addFilter(output(*preset, 0), 2, true);
    for (int i = 0; i < 20; ++i)
        addEq(output(*preset, 0), 1000.0, 0.0);
    EXPECT_THROW(write(*preset), Lzk::TreeExportFailure);
    output(*preset, 0)->removeAllChildrenWithTag(u"eq");
    for (int i = 0; i < 17; ++i)
        addEq(output(*preset, 0), 1000.0, 0.0);
    EXPECT_NO_THROW(write(*preset));
}

TEST_F(ZprUserMapper, roundTripIsByteIdentical)
{
    auto base = basePreset({4});
    auto preset = makePreset(zprUserPresetType);
    attachBase(*preset, base.get());
    resize(*preset, "input", 2);
    resize(*preset, "output", 3);
    resize(*preset, "stereo-link", 1);
    preset->deviceItem()->child(u"stereo-link", 0)->setData(true);
    preset->deviceItem()->child(u"base", 0)->setChildData(u"preset-idx", 7);
    input(*preset, 1)->setChildData(u"gain", -4.5);
    input(*preset, 1)->setChildData(u"mute", true);
    addEq(input(*preset, 1), 120.0, 3.0);
    for (int o = 0; o < 3; ++o) {
        TreeItem *out = output(*preset, o);
        out->setChildData(u"gain", -1.0 * o);
        out->setChildData(u"post-fir-delay", 12 + o);
        out->setChildData(u"phase-inversion", o == 2);
        addEq(out, 500.0, -2.0);
        addFilter(out, 4, true);
        out->createChild(u"peaklimiter")->setChildData(u"powerthreshold", 300.0);
        out->createChild(u"rmslimiter")->setChildData(u"timeconstant", 2.0);
        out->createChild(u"maxw")->setData(900.0);
        out->createChild(u"extgain")->setData(29.0);
        out->createChild(u"impedance")->setData(8.0);
    }
    const QByteArray first = write(*preset);
    const auto back = read(first);
    attachBase(*back, base.get());
    EXPECT_EQ(write(*back), first);
    EXPECT_EQ(output(*back, 2)->childData(u"extgain", 0).toDouble(), 29.0);
}

TEST_F(ZprUserMapper, unsupportedLimiterCount)
{
    QByteArray image = write(*makePreset(zprUserPresetType));
    image[55] = 1; // limiters per output
    try {
        read(image);
        ADD_FAILURE() << "read";
    } catch (const Lzk::TreeImportFailure &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Unsupported number of limiters in User Preset: 1"));
    }
    image[55] = 0;
    EXPECT_EQ(output(*read(image), 0)->childCountByXmlTag(u"peaklimiter"), 0);
}
