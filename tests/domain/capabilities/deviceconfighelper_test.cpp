#include <tests/domain/config/shippedrepotest.h>

#include <base/binary/daglobal/daglobalspecs.h>
#include <base/binary/daglobal/ovixnames.h>
#include <base/binary/zpr/zprnames.h>
#include <base/device/devicedata.h>
#include <base/device/devicespecmini.h>
#include <base/presettree/presetdescription.h>
#include <base/presettree/treeitemdescription.h>
#include <domain/capabilities/deviceconfighelper.h>
#include <domain/capabilities/zudamp2s.h>

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace Lzl;
using Lzk::DeviceTypeId;
using Lzk::FirmwareVersionNumber;
namespace Dch = Lzl::DeviceConfigHelper;

namespace {

Lzk::DeviceData device(int type, FirmwareVersionNumber firmware, int vendor = 1)
{
    Lzk::tDeviceData record;
    record.deviceTypeId = quint16(type);
    record.firmwareVersion = firmware.toUint32();
    record.vendorId = quint8(vendor);
    return Lzk::DeviceData(record);
}

// Name validators accept a name only when the pattern covers all of it.
bool accepts(const QRegularExpression &pattern, const QString &name)
{
    const QRegularExpression whole(QRegularExpression::anchoredPattern(pattern.pattern()),
                                   pattern.patternOptions());
    return whole.match(name).hasMatch();
}

} // namespace

TEST(DeviceConfigHelper, presetTypesByDeviceType)
{
    struct Row {
        int type;
        int developer;
        int zud;
    };
    const Row rows[] = {
        {64, 6401, 6501},  {65, 6500, 6501},  {66, 0, 6501},     {72, 2100, 6501},
        {128, 6500, 6501}, {133, 6500, 6501}, {134, 2000, 6501}, {135, 6500, 6501},
        {137, 0, 6501},    {138, 6500, 6501}, {154, 6500, 6501}, {157, 6500, 6501},
        {158, 0, 6501},    {176, 4000, 4001}, {177, 4000, 4001}, {257, 251, 251},
        {273, 252, 252},   {1024, 0, 6501},   {1025, 251, 251},  {0, 0, 6501},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.type);
        EXPECT_EQ(Dch::developerPresetIdByDeviceId(DeviceTypeId{row.type}),
                  Lzk::PresetTypeId{row.developer});
        EXPECT_EQ(Dch::zudPresetIdByDeviceId(DeviceTypeId{row.type}), Lzk::PresetTypeId{row.zud});
    }

    struct Pair {
        int from;
        int to;
        bool possible;
    };
    for (const Pair &pair : {Pair{66, 67, true}, Pair{128, 154, true}, Pair{64, 65, false},
                             Pair{176, 177, true}, Pair{257, 1025, true}, Pair{257, 273, false},
                             Pair{137, 134, false}}) {
        SCOPED_TRACE(testing::Message() << pair.from << " -> " << pair.to);
        EXPECT_EQ(Dch::isConversionPossible(DeviceTypeId{pair.from}, DeviceTypeId{pair.to}),
                  pair.possible);
    }
}

TEST(DeviceConfigHelper, typeGroups)
{
    struct Row {
        int type;
        bool zprHardware;
        bool zprFeatures;
        int firSize;
        bool amp2Scheme;
        bool ampPresets;
        PresetStructure structure;
    };
    using S = PresetStructure;
    const Row rows[] = {
        {64, false, false, 0, false, false, S::Other},
        {65, false, true, 0, false, false, S::ZprUserPresets},
        {127, false, false, 0, false, false, S::Other},
        {128, true, true, 0, false, false, S::ZprUserPresets},
        {134, false, false, 0, false, false, S::Other},
        {135, true, true, 0, false, false, S::ZprUserPresets},
        {137, false, false, 0, false, false, S::Other},
        {153, true, true, 0, false, false, S::ZprUserPresets},
        {154, false, true, 0, false, false, S::ZprUserPresets},
        {157, true, true, 0, false, false, S::ZprUserPresets},
        {158, false, false, 0, false, false, S::Other},
        {176, false, false, 0, true, false, S::Amp2Scheme},
        {177, false, false, 0, true, true, S::Amp2Scheme},
        {257, false, false, 1024, false, false, S::NoUserPresets},
        {273, false, false, 1024, false, false, S::NoUserPresets},
        {1025, false, false, 1024, false, false, S::NoUserPresets},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.type);
        const DeviceTypeId type{row.type};
        EXPECT_EQ(Dch::isZprHardware(type), row.zprHardware);
        EXPECT_EQ(Dch::hasHwVersions(type), row.zprHardware);
        EXPECT_EQ(Dch::usesZprHardwareFeatures(type), row.zprFeatures);
        EXPECT_EQ(Dch::inputFirSize(type), row.firSize);
        EXPECT_EQ(Dch::latencyShiftFirstComponent(type), row.firSize > 0 ? -1.04e-05 : 0.0);
        EXPECT_EQ(Dch::hasAmp2PresetScheme(type), row.amp2Scheme);
        EXPECT_EQ(Dch::hasDspAmpAmpPresets(type), row.ampPresets);
        EXPECT_EQ(Dch::presetStructureForDti(type), row.structure);
    }
}

TEST(DeviceConfigHelper, firmwareDependentQueries)
{
    using Query = bool (*)(const Lzk::DeviceData &);
    struct Row {
        const char *query;
        Query ask;
        int type;
        FirmwareVersionNumber firmware;
        bool expected;
    };
    const Row rows[] = {
        {"isReadingUserPresetsBroken", Dch::isReadingUserPresetsBroken, 130, {1, 0, 3, 2}, true},
        {"isReadingUserPresetsBroken", Dch::isReadingUserPresetsBroken, 130, {1, 0, 3, 3}, false},
        {"isReadingUserPresetsBroken", Dch::isReadingUserPresetsBroken, 154, {0, 1, 0, 0}, false},
        {"isReadingUserPresetsBroken", Dch::isReadingUserPresetsBroken, 176, {0, 1, 0, 0}, false},
        {"hasPresetListBasePreset", Dch::hasPresetListBasePreset, 130, {1, 0, 3, 2}, true},
        {"hasPresetListBasePreset", Dch::hasPresetListBasePreset, 65, {1, 0, 3, 1}, false},
        {"hasPresetListBasePreset", Dch::hasPresetListBasePreset, 154, {0, 101, 0, 0}, true},
        {"hasPresetListBasePreset", Dch::hasPresetListBasePreset, 154, {0, 100, 9, 9}, false},
        {"hasPresetListBasePreset", Dch::hasPresetListBasePreset, 176, {9, 0, 0, 0}, false},
        {"hasPresetReorderSupport", Dch::hasPresetReorderSupport, 130, {1, 0, 3, 2}, false},
        {"hasPresetReorderSupport", Dch::hasPresetReorderSupport, 130, {1, 0, 3, 4}, true},
        {"hasPresetReorderSupport", Dch::hasPresetReorderSupport, 154, {0, 0, 0, 0}, true},
        {"hasPresetReorderSupport", Dch::hasPresetReorderSupport, 1025, {0, 0, 0, 0}, true},
        {"hasPresetReorderSupport", Dch::hasPresetReorderSupport, 134, {9, 0, 0, 0}, false},
        {"hasFWVariantIdentification", Dch::hasFWVariantIdentification, 154, {0, 100, 9, 9}, false},
        {"hasFWVariantIdentification", Dch::hasFWVariantIdentification, 154, {0, 101, 0, 0}, true},
        {"hasFWVariantIdentification", Dch::hasFWVariantIdentification, 128, {1, 0, 1, 9}, false},
        {"hasFWVariantIdentification", Dch::hasFWVariantIdentification, 128, {1, 0, 2, 0}, true},
        {"hasFWVariantIdentification", Dch::hasFWVariantIdentification, 134, {0, 0, 0, 0}, true},
        {"hasFWVariantIdentification", Dch::hasFWVariantIdentification, 137, {0, 0, 0, 0}, true},
        {"hasSaneDeviceDataNotification", Dch::hasSaneDeviceDataNotification, 140, {1, 0, 2, 2}, false},
        {"hasSaneDeviceDataNotification", Dch::hasSaneDeviceDataNotification, 140, {1, 0, 2, 3}, true},
        {"hasSaneDeviceDataNotification", Dch::hasSaneDeviceDataNotification, 154, {0, 101, 0, 0}, true},
        {"hasSaneDeviceDataNotification", Dch::hasSaneDeviceDataNotification, 65, {0, 0, 0, 0}, true},
        {"hasCusConSupport", Dch::hasCusConSupport, 176, {0, 0, 0, 1}, true},
        {"hasCusConSupport", Dch::hasCusConSupport, 177, {0, 0, 0, 1}, true},
        {"hasCusConSupport", Dch::hasCusConSupport, 154, {0, 102, 0, 99}, false},
        {"hasCusConSupport", Dch::hasCusConSupport, 154, {0, 102, 0, 100}, true},
        {"hasCusConSupport", Dch::hasCusConSupport, 273, {9, 0, 0, 0}, false},
        {"supportsEraseCusConCmd", Dch::supportsEraseCusConCmd, 176, {0, 103, 0, 255}, false},
        {"supportsEraseCusConCmd", Dch::supportsEraseCusConCmd, 176, {0, 103, 1, 0}, true},
        {"supportsEraseCusConCmd", Dch::supportsEraseCusConCmd, 154, {9, 0, 0, 0}, false},
        {"supportsResetLiveDataCmd", Dch::supportsResetLiveDataCmd, 177, {0, 103, 0, 255}, false},
        {"supportsResetLiveDataCmd", Dch::supportsResetLiveDataCmd, 177, {0, 104, 0, 0}, true},
        {"supportsIdentifyCmd", Dch::supportsIdentifyCmd, 176, {0, 0, 0, 0}, true},
        {"supportsIdentifyCmd", Dch::supportsIdentifyCmd, 177, {9, 0, 0, 0}, false},
        {"supportsIdentifyCmd", Dch::supportsIdentifyCmd, 154, {0, 0, 0, 0}, true},
        {"supportsIdentifyCmd", Dch::supportsIdentifyCmd, 273, {0, 0, 0, 0}, true},
        {"hasEditableLimiters", Dch::hasEditableLimiters, 176, {0, 103, 1, 0}, false},
        {"hasEditableLimiters", Dch::hasEditableLimiters, 154, {0, 0, 0, 0}, true},
        {"hasEditableLimiters", Dch::hasEditableLimiters, 300, {1, 0, 0, 5}, true},
        {"hasV2FWU", Dch::hasV2FWU, 177, {0, 0, 0, 0}, true},
        {"hasV2FWU", Dch::hasV2FWU, 128, {0, 128, 0, 99}, false},
        {"hasV2FWU", Dch::hasV2FWU, 128, {0, 128, 0, 100}, true},
        {"hasLiveModeStereoLinkCmd", Dch::hasLiveModeStereoLinkCmd, 128, {1, 0, 3, 2}, false},
        {"hasLiveModeStereoLinkCmd", Dch::hasLiveModeStereoLinkCmd, 128, {1, 0, 3, 3}, true},
        {"hasLiveModeStereoLinkCmd", Dch::hasLiveModeStereoLinkCmd, 154, {0, 0, 0, 0}, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.query << " type " << row.type << " firmware "
                                        << row.firmware.toString().toStdString());
        EXPECT_EQ(row.ask(device(row.type, row.firmware)), row.expected);
    }
}

TEST(DeviceConfigHelper, presetStructureAppliesBrokenUserPresetReadingFirst)
{
    struct Row {
        int type;
        FirmwareVersionNumber firmware;
        PresetStructure structure;
    };
    using S = PresetStructure;
    const Row rows[] = {
        {130, {1, 0, 3, 2}, S::NoUserPresets},
        {130, {1, 0, 3, 3}, S::ZprUserPresets},
        {154, {0, 100, 0, 0}, S::ZprUserPresets},
        {176, {0, 0, 0, 0}, S::Amp2Scheme},
        {273, {9, 0, 0, 0}, S::NoUserPresets},
        {72, {0, 0, 0, 0}, S::Other},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.type);
        EXPECT_EQ(Dch::presetStructure(device(row.type, row.firmware)), row.structure);
    }
    EXPECT_EQ(Dch::presetStructureForDti(DeviceTypeId{130}), S::ZprUserPresets);
}

TEST(DeviceConfigHelper, vendorAndInputQueries)
{
    const FirmwareVersionNumber anyFirmware{1, 0, 0, 0};
    EXPECT_TRUE(Dch::usesLongSerial(device(128, anyFirmware, 4)));
    EXPECT_FALSE(Dch::usesLongSerial(device(128, anyFirmware, 1)));

    EXPECT_EQ(Dch::presetLibraryType(device(273, anyFirmware, 29)), PresetLibraryType{0});
    EXPECT_TRUE(Dch::hasReadOnlyPresetLib(device(273, anyFirmware, 29)));
    EXPECT_FALSE(Dch::presetLibraryType(device(176, anyFirmware, 29)).has_value());
    EXPECT_FALSE(Dch::presetLibraryType(device(273, anyFirmware, 1)).has_value());
    EXPECT_FALSE(Dch::hasReadOnlyPresetLib(device(273, anyFirmware, 1)));

    EXPECT_EQ(Dch::inputSelectMechanism(device(176, anyFirmware)), InputSelectMechanism(2));
    EXPECT_EQ(Dch::inputSelectMechanism(device(177, anyFirmware)), InputSelectMechanism(2));
    EXPECT_EQ(Dch::inputSelectMechanism(device(273, anyFirmware)), InputSelectMechanism(1));
    EXPECT_EQ(Dch::inputSelectMechanism(device(257, anyFirmware)), InputSelectMechanism(0));
}

TEST(DeviceConfigHelper, namePatterns)
{
    const QRegularExpression ovixDevice = Dch::deviceNameRegExpForDti(DeviceTypeId{176});
    const QRegularExpression defaultDevice = Dch::deviceNameRegExpForDti(DeviceTypeId{177});
    EXPECT_EQ(ovixDevice, Lzk::Ovix::DeviceNameRegExp);
    EXPECT_EQ(defaultDevice, Dch::deviceNameRegExpForDti(DeviceTypeId{128}));

    struct Row {
        QString name;
        bool ovixDevice;
        bool defaultDevice;
        bool ovixPreset;
        bool zprPreset;
        bool defaultPreset;
    };
    const QString a22(22, QLatin1Char('a'));
    const QString a31(31, QLatin1Char('a'));
    const QList<Row> rows = {
        {QStringLiteral("Stage Left"), true, true, true, true, true},
        {QStringLiteral("x"), true, true, true, true, true},
        {QString(), false, false, false, false, false},
        {QStringLiteral(" lead"), false, false, false, false, false},
        {QStringLiteral("trail "), false, false, false, false, false},
        {QStringLiteral("A*B"), true, true, false, true, true},
        {QStringLiteral("*"), true, true, false, true, true},
        {QStringLiteral("B\u00fchne"), false, true, false, false, true},
        {QStringLiteral("\u00c0"), false, true, false, false, true},
        {QStringLiteral("\u0100"), false, false, false, false, false},
        {QStringLiteral("tab\there"), false, false, false, false, false},
        {a22, true, true, true, true, true},
        {a22 + QLatin1Char('a'), true, true, false, false, false},
        {a31, true, true, false, false, false},
        {a31 + QLatin1Char('a'), false, false, false, false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name.toStdString());
        EXPECT_EQ(accepts(ovixDevice, row.name), row.ovixDevice);
        EXPECT_EQ(accepts(defaultDevice, row.name), row.defaultDevice);
        EXPECT_EQ(accepts(Lzk::Ovix::PresetNameRegExp, row.name), row.ovixPreset);
        EXPECT_EQ(accepts(Zpr::PresetNameRegExp, row.name), row.zprPreset);
        EXPECT_EQ(accepts(Lzk::PresetDescription::DefaultPresetNameRegExp, row.name),
                  row.defaultPreset);
    }
}

TEST(DeviceConfigHelper, presetNamePatternByDeviceType)
{
    enum Pattern { Default, Ovix, Zpr };
    const auto patternOf = [](Pattern pattern) {
        switch (pattern) {
        case Ovix:
            return Lzk::Ovix::PresetNameRegExp;
        case Zpr:
            return Zpr::PresetNameRegExp;
        case Default:
            break;
        }
        return Lzk::PresetDescription::DefaultPresetNameRegExp;
    };
    struct Row {
        int type;
        Pattern pattern;
    };
    // 154 belongs to the 6500 group yet keeps the default; 176 alone has the Ovix rule.
    const Row rows[] = {
        {154, Default},
        {176, Ovix},
        {177, Default},
        {65, Zpr},
        {128, Zpr},
        {133, Zpr},
        {134, Default},
        {137, Default},
        {157, Zpr},
        {158, Default},
        {64, Default},
        {257, Default},
        {273, Default},
        {0, Default},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.type);
        const QRegularExpression expected = patternOf(row.pattern);
        EXPECT_EQ(Dch::presetNameRegExpForDti(DeviceTypeId{row.type}), expected);
        // The firmware plays no part.
        EXPECT_EQ(Dch::presetNameRegExpForDevice(device(row.type, {0, 100, 0, 0})), expected);
        EXPECT_EQ(Dch::presetNameRegExpForDevice(device(row.type, {1, 0, 3, 4})), expected);
    }
    EXPECT_FALSE(accepts(Dch::presetNameRegExpForDti(DeviceTypeId{176}), QStringLiteral("A*B")));
    EXPECT_TRUE(
        accepts(Dch::presetNameRegExpForDti(DeviceTypeId{177}), QStringLiteral("B\u00fchne")));
    EXPECT_FALSE(
        accepts(Dch::presetNameRegExpForDti(DeviceTypeId{128}), QStringLiteral("B\u00fchne")));
}

using DeviceConfigHelperDescriptions = ShippedRepoTest;

TEST_F(DeviceConfigHelperDescriptions, descriptionsByDeviceTypeFromTheRepository)
{
    // Names of the root item types; null where the repository has no description.
    struct Row {
        int type;
        const char *developer;
        const char *zud;
    };
    const char *const user = "ZPR User Preset";
    const Row rows[] = {
        {64, "WBRN - preset format version 2", user},
        {65, "ZPR generic", user},
        {154, "ZPR generic", user},
        {134, "KT2 FIR", user},
        {176, "Speaker Crossover", "DSP Amp Global"},
        {177, "Speaker Crossover", "DSP Amp Global"},
        {257, "JX-Config", "JX-Config"},
        {1025, "JX-Config", "JX-Config"},
        {273, "JX-Core Preset", "JX-Core Preset"},
        {72, nullptr, user}, // 2100 is not described
        {66, nullptr, user}, // no developer preset type
        {137, nullptr, user},
        {1024, nullptr, user},
    };
    const auto rootName = [](const Lzk::PresetDescription *description) {
        return description->itemDescriptionByXmlTag(description->rootTag())->name();
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.type);
        const DeviceTypeId type{row.type};
        const Lzk::PresetDescription *developer
            = Dch::developerDescriptionByDeviceId(*s_repo, type);
        const Lzk::PresetDescription *zud = Dch::zudDescriptionByDeviceId(*s_repo, type);
        if (row.developer) {
            ASSERT_NE(developer, nullptr);
            EXPECT_EQ(rootName(developer), row.developer);
            EXPECT_EQ(developer,
                      s_repo->configByPresetTypeId(Dch::developerPresetIdByDeviceId(type)));
        } else {
            EXPECT_EQ(developer, nullptr);
        }
        ASSERT_NE(zud, nullptr);
        EXPECT_EQ(rootName(zud), row.zud);
        EXPECT_EQ(zud, s_repo->configByPresetTypeId(Dch::zudPresetIdByDeviceId(type)));
    }
}

TEST(DeviceConfigHelper, queriesByDeviceSpec)
{
    using Lzk::DeviceSpecMini;
    using Lzk::VendorId;
    EXPECT_TRUE(Dch::hasHardcodedZudSupport(DeviceSpecMini(VendorId{1}, DeviceTypeId{177}, {2})));
    EXPECT_TRUE(Dch::hasHardcodedZudSupport(DAGlobalBin::Spec4A4C()));
    EXPECT_TRUE(Dch::hasHardcodedZudSupport(DAGlobalBin::SpecKT3Prototype()));
    EXPECT_FALSE(Dch::hasHardcodedZudSupport(DAGlobalBin::SpecZarvo2025()));
    EXPECT_FALSE(Dch::hasHardcodedZudSupport(DeviceSpecMini(VendorId{1}, DeviceTypeId{177}, {2, 3})));
    EXPECT_FALSE(Dch::hasHardcodedZudSupport(DeviceSpecMini()));
    ASSERT_EQ(Config::Zud::Amp2s.size(), 3);
    EXPECT_STREQ(Config::Zud::Amp2s[1].shortTitle, "8C DSP");
    EXPECT_STREQ(Config::Zud::Amp2s[2].title, "KT3 Prototype");

    struct Row {
        DeviceSpecMini spec;
        FirmwareVersionNumber firmware;
        bool broken;
    };
    const QList<Row> rows = {
        {DeviceSpecMini(VendorId{4}, DeviceTypeId{176}, {1}), {0, 104, 4, 9}, true},
        {DeviceSpecMini(VendorId{4}, DeviceTypeId{176}, {1}), {0, 104, 5, 0}, false},
        {DeviceSpecMini(VendorId{4}, DeviceTypeId{176}, {2}), {0, 1, 0, 0}, false},
        {DeviceSpecMini(VendorId{49}, DeviceTypeId{176}, {1}), {0, 100, 0, 0}, true},
        {DeviceSpecMini(VendorId{1}, DeviceTypeId{176}, {1}), {0, 100, 0, 0}, false},
        {DeviceSpecMini(VendorId{4}, DeviceTypeId{176}, {1}), FirmwareVersionNumber(), true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.spec.fullModelId().toStdString() << " "
                                        << row.firmware.toString().toStdString());
        EXPECT_EQ(Dch::isDddUploadBroken(row.spec, row.firmware), row.broken);
    }
}
