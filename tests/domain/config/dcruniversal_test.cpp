#include "shippedrepotest.h"

#include <base/binary/abstractpresetpreprocessor.h>
#include <base/binary/binaryconverter.h>
#include <base/binary/binaryerrors.h>
#include <base/binary/jx/jxpresetmapper.h>
#include <base/binary/jx/jxpresetpreprocessor.h>
#include <base/binary/presetbinaryfilemapperinterface.h>
#include <base/binary/trivialpresetpreprocessor.h>
#include <base/config/modelconfigrepo.h>
#include <base/core/exception.h>
#include <base/device/devicedata.h>
#include <base/device/idtables.h>
#include <base/presettree/dpreset.h>
#include <base/presettree/presetdescription.h>
#include <base/presettree/presetdescriptionxmlreader.h>
#include <base/presettree/tiaddr.h>
#include <base/presettree/treeitem.h>
#include <base/presettree/treeitemdescription.h>
#include <base/presettree/treeitemerror.h>
#include <domain/capabilities/zudamp2s.h>
#include <domain/config/dcruniversal.h>
#include <domain/config/developerpresetdescription.h>
#include <domain/config/devicetypenames.h>
#include <domain/config/userpresetdescription.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QPointer>
#include <QTemporaryDir>

using namespace Lzk;
using Lzl::DCRUniversal;

namespace {

class ShippedRepo : public ShippedRepoTest
{
protected:
    static const PresetDescription *description(int presetType)
    {
        return s_repo->configByPresetTypeId(PresetTypeId{presetType});
    }
    static std::unique_ptr<DPreset> emptyPreset(int presetType)
    {
        return s_repo->createEmptyPresetUP(PresetTypeId{presetType});
    }
};

QStringList childTags(const TreeItem *item)
{
    QStringList tags;
    for (const TreeItem *child : item->children())
        tags.append(child->xmlTag());
    return tags;
}

DeviceData deviceOfType(int type, int claimedComponents = 0)
{
    tDeviceData record;
    record.deviceTypeId = quint16(type);
    record.nComponentsClaimed = quint8(claimedComponents);
    return DeviceData(record);
}

const int allPresetTypes[]
    = {250, 251, 252, 360, 2000, 4000, 4001, 4002, 4003, 6401, 6500, 6501, 6502, 6504};

} // namespace

TEST_F(ShippedRepo, describesEveryPresetTypeOfTheTable)
{
    enum Class { Base, Developer, User };
    struct Case
    {
        int presetType;
        const char *configuration;
        const char *rootName;
        Class cls;
    };
    const Case cases[] = {
        {250, "jx", "JX-Config", Base},
        {251, "jx", "JX-Config", Base},
        {360, "jx", "JX-Config", Base},
        {252, "jx-core", "JX-Core Preset", Base},
        {2000, "kt2", "KT2 FIR", Developer},
        {4000, "dsp-amp-xover", "Speaker Crossover", Developer},
        {4001, "dsp-amp-global", "DSP Amp Global", Base},
        {4003, "dsp-amp-global", "DSP Amp Global", Base},
        {4002, "dsp-amp-amp", "Power Amplifier Specification", Base},
        {6401, "zpr", "WBRN - preset format version 2", Developer},
        {6500, "zpr", "ZPR generic", Developer},
        {6501, "zpr-user", "ZPR User Preset", User},
        {6502, "virtual-matrix", "System Virtual Matrix", Base},
        {6504, "virtual-matrix", "System Virtual Matrix", Base},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.presetType);
        const PresetDescription *d = description(c.presetType);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->name(), c.configuration);
        EXPECT_EQ(d->modelConfig(), s_repo->modelConfigRepo());
        EXPECT_EQ(d->rootTag(), "configuration");
        EXPECT_FALSE(d->hasRoutingMatrix());
        EXPECT_EQ(d->itemDescriptionByXmlTag("configuration")->name(), c.rootName);
        EXPECT_EQ(dynamic_cast<const Lzl::DeveloperPresetDescription *>(d) != nullptr,
                  c.cls == Developer);
        EXPECT_EQ(dynamic_cast<const Lzl::UserPresetDescription *>(d) != nullptr, c.cls == User);

        // Every concrete file has the shipped base: 94 leaf types, shared.
        EXPECT_EQ(d->itemDescriptions().value("delay"),
                  description(6502)->itemDescriptions().value("delay"));
    }
    for (int shared : {4003, 6504, 251, 360})
        EXPECT_EQ(description(shared),
                  description(shared == 4003   ? 4001
                              : shared == 6504 ? 6502
                                               : 250));
    for (int unknown : {6503, 2100, 0, -1, 4004})
        EXPECT_EQ(description(unknown), nullptr) << unknown;
}

TEST_F(ShippedRepo, emptyPresetsHaveOneDeviceAndLegalDefaults)
{
    for (int presetType : allPresetTypes) {
        SCOPED_TRACE(presetType);
        const auto preset = emptyPreset(presetType);
        EXPECT_EQ(DCRUniversal::presetTypeId(preset.get()), PresetTypeId{presetType});
        EXPECT_EQ(preset->rootItem()->xmlTag(), "configuration");
        EXPECT_EQ(childTags(preset->rootItem()), QStringList{"device"});
        EXPECT_EQ(preset->nChildren({"device"}, "name"), 1);
        EXPECT_TRUE(preset->errorReports().isEmpty());

        // Names: at most 22 characters, "NoName" to begin with.
        const TIAddr name{"device", "name"};
        EXPECT_EQ(preset->readValue(name), QVariant("NoName"));
        EXPECT_NO_THROW(preset->writeValue(name, QString(22, u'x'), false));
        EXPECT_THROW(preset->writeValue(name, QString(23, u'x'), false), IllegalItemData);
    }
}

TEST_F(ShippedRepo, presetShapesOfTheShippedDefinitions)
{
    struct Case
    {
        int presetType;
        const char *parent;
        const char *tag;
        int count;    // in an empty preset
        int maxCount; // allowed by the definition
    };
    const Case cases[] = {
        {6500, "/device[0]", "input", 1, 8},
        {6500, "/device[0]", "output", 1, 6},
        {6500, "/device[0]/output[0]", "band-peaklimiter", 2, 2},
        {6500, "/device[0]/output[0]", "band-rmslimiter", 2, 2},
        {6500, "/device[0]/output[0]/band-peaklimiter[1]", "eq", 1, 1},
        {6500, "/device[0]/output[0]/band-rmslimiter[1]", "eq", 1, 1},
        {6500, "/device[0]/output[0]", "eq", 0, 20},
        {6500, "/device[0]/output[0]", "filter", 0, 3},
        {6401, "/device[0]", "output", 6, 6},
        {2000, "/device[0]", "output-map", 4, 4},
        {250, "/device[0]/input[0]", "eq", 8, 8},
        {251, "/device[0]/input[0]", "eq", 8, 8},
        {360, "/device[0]/input[0]", "eq", 8, 8},
        {250, "/device[0]", "output", 1, 500},
        {252, "/device[0]/output[0]", "eq", 0, 6},
        {252, "/device[0]", "hardwareoutput", 0, 0},
        {4001, "/device[0]", "input", 0, 10},
        {6502, "/device[0]", "output", 0, 999},
        {6501, "/device[0]", "base", 1, 1},
        {4002, "/device[0]/operation-mode[0]/output[0]", "power-characteristic", 1, 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(
            QStringLiteral("%1 %2 %3").arg(c.presetType).arg(c.parent, c.tag).toStdString());
        const auto preset = emptyPreset(c.presetType);
        const TIAddr parent = TIAddr::fromString(QString::fromLatin1(c.parent));
        EXPECT_EQ(preset->nChildren(parent, c.tag), c.count);
        const QString parentTag = parent.lastTag();
        EXPECT_EQ(preset->presetDescription()->nMaxChildren(parentTag, c.tag), c.maxCount);
    }
}

TEST_F(ShippedRepo, soloOfTheAmpGlobalPresetCanNeverBeCreated)
{
    const auto preset = emptyPreset(4001);
    preset->setNChildren({"device"}, "input", 1);
    EXPECT_EQ(preset->nChildren({"device", "input"}, "solo"), 0);
    EXPECT_THROW(preset->setNChildren({"device", "input"}, "solo", 1), IllegalChildArraySizeError);
    EXPECT_EQ(childTags(preset->itemForAddress({"device", "input"})),
              (QStringList{"name",
                           "speaker-preset-ref",
                           "colour",
                           "gain",
                           "delay192",
                           "inputtype",
                           "mute",
                           "bypass-delay",
                           "bypass-eq",
                           "phase-inversion"}));
}

// Family order is default-children order; presets and files depend on it.
TEST_F(ShippedRepo, defaultChildrenFollowTheFamilyOrder)
{
    const auto preset = emptyPreset(6500);
    EXPECT_EQ(childTags(preset->itemForAddress({"device", "output"})),
              (QStringList{"fir",
                           "crossover-fir",
                           "band-peaklimiter",
                           "band-peaklimiter",
                           "band-rmslimiter",
                           "band-rmslimiter",
                           "pre-fir-delay",
                           "post-fir-delay",
                           "measurement-id",
                           "gain",
                           "delay",
                           "impedance",
                           "maxv",
                           "maxw",
                           "extgain",
                           "inputtype",
                           "mute",
                           "phase-inversion",
                           "ignoredbypowerlimiter",
                           "limiter-type",
                           "is-special",
                           "limiter-configurable",
                           "is-user-amp",
                           "is-eq-pre-fir",
                           "iirs-configurable",
                           "virtual"}));
    EXPECT_EQ(
        childTags(preset->itemForAddress({"device", "output", "band-peaklimiter"})),
        (QStringList{"eq", "attack-rate", "release-rate", "threshold-vpk", "active", "lookahead"}));
}

TEST_F(ShippedRepo, deviceIntegersOfShippedItems)
{
    struct Case
    {
        int presetType;
        const char *address;
        QVariant value;
        int binary;
    };
    const Case cases[] = {
        {6500, "/device[0]/output[0]/band-peaklimiter[0]/eq[0]/frequency[0]", 1000.0, 2000},
        {6500, "/device[0]/output[0]/gain[0]", -3.0, 770},
        {6500, "/device[0]/output[0]/band-peaklimiter[0]/eq[0]/quality[0]", 0.7, 280},
        {6500, "/device[0]/analog-gain[0]", -3.0, 1170},
        {6401, "/device[0]/analog-gain[0]", -3.0, 770},
        {250, "/device[0]/input[0]/pilot-threshold[0]", -10, 10},
        {250, "/device[0]/input[0]/eq[7]/eqtype[0]", 4, 4},
        {6500, "/device[0]/samplerate[0]", 96000, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address);
        const auto preset = emptyPreset(c.presetType);
        const TIAddr address = TIAddr::fromString(QString::fromLatin1(c.address));
        preset->writeValue(address, c.value, false);
        const TreeItem *item = preset->itemForAddress(address);
        EXPECT_EQ(item->description()->binaryValueFromVariant(item->value()), c.binary);
    }
}

TEST_F(ShippedRepo, itemTypesOfTheBaseDefinition)
{
    const PresetDescription *d = description(6500);
    struct Case
    {
        const char *tag;
        const char *unit;
        QVariant defaultValue;
    };
    const Case cases[] = {
        // Its unit stands before the header in the file and is not read.
        {"threshold-vpk", "", 50.0},
        {"delay192", "1 s / 192000", 0},
        {"shut-down-temperature", "\u00b0C", 0.0},
        {"samplerate", "", 48000},
        {"eqtype", "", 4},
        {"characteristic", "", 1},
        {"equalize-measurement", "", 0},
        {"ir-windowing", "", 1},
        {"speaker-channel-category", "", 8},
        {"iirs-configurable", "", true},
        {"stereo-link", "", false},
        {"vendor-id", "", 255},
        {"component-idx", "", -1},
        {"fir", "", QVariant::fromValue(QList<float>())},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tag);
        const TreeItemDescription *item = d->itemDescriptionByXmlTag(c.tag);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->unit(), QString::fromUtf8(c.unit));
        EXPECT_EQ(item->defaultValue(), c.defaultValue);
    }
    const TreeItemDescription *equalize = d->itemDescriptionByXmlTag("equalize-measurement");
    EXPECT_EQ(equalize->binaryValueFromValueListString("true"), 0);
    EXPECT_EQ(equalize->binaryValueFromValueListString("false"), 2);
    const TreeItemDescription *input = d->itemDescriptionByXmlTag("inputtype");
    EXPECT_EQ(input->valueList().size(), 40);
    EXPECT_EQ(input->binaryValueFromValueListString("UltimoSum34"),
              input->valueList().indexOf("DanteSum34"));
    EXPECT_EQ(d->itemDescriptionByXmlTag("order")->valueList().size(), 16);
}

TEST(ShippedDefinitions, baseFileHas94LeafTypesAndNoFamilies)
{
    PresetDescriptionXmlReader reader;
    PresetDescription base(nullptr);
    reader.readDescription(":/zkx/system_base.zkx", &base);
    EXPECT_EQ(base.name(), "system-base");
    EXPECT_EQ(base.itemDescriptions().size(), 94);
    for (const auto &item : base.itemDescriptions()) {
        SCOPED_TRACE(item->xmlTag().toStdString());
        EXPECT_NE(item->valueType(), QMetaType::Void);
        EXPECT_NE(item->valueType(), 0);
        EXPECT_TRUE(item->connections().isEmpty());
    }
}

TEST_F(ShippedRepo, mappersPerPresetType)
{
    for (int none : {2000, 4003, 6502, 6504, 6503, 2100}) {
        SCOPED_TRACE(none);
        EXPECT_EQ(s_repo->buildBinaryMapperForPresetTypeId(PresetTypeId{none}), nullptr);
    }
    for (int jx : {250, 251, 360}) {
        SCOPED_TRACE(jx);
        const auto mapper = s_repo->buildBinaryMapperForPresetTypeId(PresetTypeId{jx});
        ASSERT_NE(dynamic_cast<const JxBin::PresetBinaryFileMapper *>(mapper.get()), nullptr);
        const QByteArray image = mapper->binaryFromPreset(*emptyPreset(jx));
        EXPECT_EQ(image.size(), 6948);
        EXPECT_EQ(mapper->presetFromBinary(image)->presetTypeId(), PresetTypeId{jx});
    }
}

// The DA crossover and global and the ZPR presets convert through the repository's converter
// both ways.
TEST_F(ShippedRepo, converterRoundTripsDeviceImagePresets)
{
    const BinaryConverter *converter = s_repo->binaryConverter();
    for (int presetType : {4000, 4001, 6401, 6500, 6501}) {
        SCOPED_TRACE(presetType);
        const auto preset = emptyPreset(presetType);
        // A ZPR image reads back as a "Custom" crossover.
        if (preset->deviceItem()->hasChild(u"xover-type"))
            preset->deviceItem()->setChildData(u"xover-type", 4);
        const QByteArray image = converter->convertPresetToBinary(*preset);
        EXPECT_EQ(BinaryConverter::extractPresetTypeId(image), PresetTypeId{presetType});
        const auto read = converter->buildPresetFromBinary(image);
        EXPECT_EQ(read->presetTypeId(), PresetTypeId{presetType});
        EXPECT_EQ(converter->convertPresetToBinary(*read), image);
        const QByteArray renamed = converter->patchRawPresetName(image, QStringLiteral("Renamed"));
        EXPECT_EQ(converter->buildPresetFromBinary(renamed)->deviceItem()->childData(u"name", 0),
                  QStringLiteral("Renamed"));
    }
}

TEST_F(ShippedRepo, convertsAmplifierDefinitionsBothWays)
{
    const BinaryConverter *converter = s_repo->binaryConverter();
    const auto preset = emptyPreset(4002);
    const QByteArray image = converter->convertPresetToBinary(*preset);
    EXPECT_EQ(BinaryConverter::extractPresetTypeId(image), PresetTypeId{4002});
    const auto back = converter->buildPresetFromBinary(image);
    EXPECT_EQ(back->presetDescription(), preset->presetDescription());
    EXPECT_EQ(converter->convertPresetToBinary(*back), image);
}

TEST_F(ShippedRepo, ownsOneConverterOverItself)
{
    const BinaryConverter *converter = s_repo->binaryConverter();
    ASSERT_NE(converter, nullptr);
    EXPECT_EQ(converter->parent(), s_repo);
    EXPECT_EQ(s_repo->binaryConverter(), converter);

    const auto kt2 = emptyPreset(2000);
    try {
        converter->convertPresetToBinary(*kt2);
        ADD_FAILURE() << "exported";
    } catch (const TreeExportFailure &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Unsupported PTI for binary export: 2000"));
    }
    QByteArray image(60, '\0');
    image[28] = char(0xD0); // 2000, a type without an image
    image[29] = char(0x07);
    EXPECT_THROW(converter->buildPresetFromBinary(image), TreeImportFailure);
    EXPECT_THROW(converter->patchRawPresetName(image, QStringLiteral("x")), TreeImportFailure);
}

TEST_F(ShippedRepo, rdmxPresetsConvertThroughTheRepository)
{
    const BinaryConverter *converter = s_repo->binaryConverter();
    const auto preset = emptyPreset(252);
    preset->deviceItem()->setChildData(u"name", QStringLiteral("Hall"));
    const QByteArray image = converter->convertPresetToBinary(*preset);
    EXPECT_EQ(BinaryConverter::extractPresetTypeId(image), PresetTypeId{252});
    const auto back = converter->buildPresetFromBinary(image);
    EXPECT_EQ(back->presetDescription(), s_repo->configByPresetTypeId(PresetTypeId{252}));
    EXPECT_EQ(back->deviceItem()->childData(u"name", 0).toString(), QStringLiteral("Hall"));
    const QByteArray renamed = converter->patchRawPresetName(image, QStringLiteral("Club"));
    EXPECT_EQ(converter->buildPresetFromBinary(renamed)->deviceItem()->childData(u"name", 0),
              QStringLiteral("Club"));
}

// Every described preset type answers with the definition and the image family of its row.
TEST_F(ShippedRepo, presetTypeTableDrivesDescriptionsAndMappers)
{
    for (const PresetTypeRow &row : presetTypeTable()) {
        SCOPED_TRACE(row.name.data());
        EXPECT_NE(s_repo->configByPresetTypeId(row.id), nullptr);
        EXPECT_EQ(s_repo->buildBinaryMapperForPresetTypeId(row.id) != nullptr,
                  row.family != ImageFamily::None);
    }
}

TEST_F(ShippedRepo, preprocessorsPerDeviceType)
{
    const AbstractPresetPreprocessor *trivial = s_repo->presetPreprocessor(DeviceTypeId{64});
    ASSERT_NE(trivial, nullptr);
    EXPECT_NE(dynamic_cast<const TrivialPresetPreprocessor *>(trivial), nullptr);
    EXPECT_EQ(s_repo->presetPreprocessor(DeviceTypeId{31000}), trivial);
    EXPECT_EQ(s_repo->presetPreprocessor(DeviceTypeId{154}), trivial);

    const AbstractPresetPreprocessor *jx = s_repo->presetPreprocessor(DeviceTypeId{273});
    ASSERT_NE(jx, nullptr);
    EXPECT_NE(jx, trivial);
    EXPECT_EQ(s_repo->presetPreprocessor(DeviceTypeId{257}), jx);
    EXPECT_EQ(s_repo->presetPreprocessor(DeviceTypeId{1025}), jx);

    EXPECT_NE(dynamic_cast<const JxBin::PresetPreprocessor *>(jx), nullptr);
    // The repository's component count decides: two components need an out-division.
    const auto preset = emptyPreset(251);
    EXPECT_TRUE(jx->process(*preset, deviceOfType(257, 1)).empty());
    EXPECT_THROW(jx->process(*preset, deviceOfType(257, 2)), PresetIncompatible);
}

TEST_F(ShippedRepo, componentCountsAndDeviceTypeQueries)
{
    struct Case
    {
        int type;
        int claimed;
        int components;
    };
    const Case cases[] = {
        {4, 0, 2},
        {5, 0, 3},
        {14, 0, 10},
        {15, 0, 2},
        {20, 0, 36},
        {19, 5, 24},
        {6, 0, 1},
        {255, 7, 1},
        {256, 3, 3},
        {273, 12, 12},
        {0, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(s_repo->nComponents(deviceOfType(c.type, c.claimed)), c.components);
    }
    EXPECT_FALSE(DCRUniversal::isDeviceTypeConfigurableSystem(DeviceTypeId{255}));
    EXPECT_TRUE(DCRUniversal::isDeviceTypeConfigurableSystem(DeviceTypeId{256}));
    EXPECT_FALSE(DCRUniversal::arePresetInfoFlagsSupported(deviceOfType(21)));
    EXPECT_TRUE(DCRUniversal::arePresetInfoFlagsSupported(deviceOfType(22)));
    EXPECT_EQ(DCRUniversal::deviceTypeId(deviceOfType(273)), DeviceTypeId{273});
}

TEST_F(ShippedRepo, emptyPresetWithParentGoesWithIt)
{
    auto *parent = new QObject;
    QPointer<DPreset> preset = s_repo->createEmptyPreset(PresetTypeId{6501}, parent);
    ASSERT_FALSE(preset.isNull());
    EXPECT_EQ(preset->parent(), parent);
    EXPECT_EQ(DCRUniversal::presetTypeId(preset), PresetTypeId{6501});
    delete parent;
    EXPECT_TRUE(preset.isNull());

    EXPECT_THROW(s_repo->createEmptyPresetUP(PresetTypeId{2100}), Exception);
    EXPECT_THROW(s_repo->createEmptyPreset(PresetTypeId{6503}, nullptr), Exception);
}

std::optional<ModelConfigRepo::Interval> analogGainLimits(const ModelConfigRepo *modelConfig)
{
    return modelConfig->limits(PresetTypeId{4001},
                               DeviceSpecMini(VendorId{4}, DeviceTypeId{22}, {1}),
                               TIAddr::fromString(u"/device/analog-gain"));
}

TEST_F(ShippedRepo, identityAndStartUpSideEffects)
{
    EXPECT_STREQ(s_repo->metaObject()->className(), "Lzl::DCRUniversal");
    EXPECT_STREQ(s_repo->metaObject()->superClass()->className(), "Lzk::DeviceConfigRepo");
    const Config::Zud::Amp2Type &amp = Config::Zud::Amp2s.first();
    EXPECT_EQ(Lzl::deviceTypeName(amp.spec.deviceTypeId), QString::fromLatin1(amp.title));
    EXPECT_EQ(Lzl::deviceTypeName(DeviceTypeId{9999}), QString());

    ASSERT_NE(s_repo->modelConfigRepo(), nullptr);
    EXPECT_EQ(analogGainLimits(s_repo->modelConfigRepo()), (ModelConfigRepo::Interval{0, 40}));
}

TEST(DCRUniversal, withoutModelConfigurationFileTheModelConfigurationIsEmpty)
{
    DCRUniversal::ZkxFnams fnams = DCRUniversal::shippedFnams();
    fnams.modelConfig.clear();
    const DCRUniversal repo(QDir(DCRUniversal::shippedFolder()), fnams);
    ASSERT_NE(repo.modelConfigRepo(), nullptr);
    EXPECT_FALSE(analogGainLimits(repo.modelConfigRepo()).has_value());
    EXPECT_NE(repo.configByPresetTypeId(PresetTypeId{6500}), nullptr);
}

TEST(DCRUniversal, modelConfigurationErrorsLeaveTheConstructor)
{
    DCRUniversal::ZkxFnams fnams = DCRUniversal::shippedFnams();
    fnams.modelConfig = QStringLiteral("absent.json");
    try {
        DCRUniversal repo(QDir(DCRUniversal::shippedFolder()), fnams);
        ADD_FAILURE() << "no error";
    } catch (const ConfigFileNotFoundError &e) {
        EXPECT_TRUE(e.message().contains(":/zkx/absent.json")) << e.what();
    }
}

// A broken definition must stop the program before anything works on a half-read description.
TEST(DCRUniversalDeathTest, brokenDefinitionsEndTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The defaults name four files that are not shipped.
    EXPECT_DEATH(DCRUniversal(QDir(DCRUniversal::shippedFolder()), DCRUniversal::ZkxFnams()),
                 "PresetDescriptionError in :/zkx/zpr\\.zkx: Could not open");

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const QString &name : QDir(DCRUniversal::shippedFolder()).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(DCRUniversal::shippedFolder() + u'/' + name, dir.filePath(name)));
    QFile jx(dir.filePath("jx.zkx"));
    ASSERT_TRUE(jx.open(QIODevice::ReadOnly));
    QByteArray content = jx.readAll();
    jx.close();
    content.replace("<parent>eq</parent>", "<parent>equaliser</parent>");
    ASSERT_TRUE(QFile::setPermissions(jx.fileName(), QFile::ReadOwner | QFile::WriteOwner));
    ASSERT_TRUE(jx.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(jx.write(content), content.size());
    jx.close();
    EXPECT_DEATH(DCRUniversal(QDir(dir.path()), DCRUniversal::shippedFnams()),
                 "PresetDescriptionError in jx: Can't add <child> eqtype to <parent> equaliser\\.");
}
