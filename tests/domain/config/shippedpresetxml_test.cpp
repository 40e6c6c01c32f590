#include "shippedrepotest.h"

#include <base/core/exception.h>
#include <base/presettree/dpreset.h>
#include <base/presettree/presetxmlreader.h>
#include <base/presettree/presetxmlwriter.h>
#include <base/presettree/routingmatrix.h>
#include <base/presettree/treeitemaddresshelper.h>
#include <domain/config/dcruniversal.h>

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>

using namespace Lzk;
using Lzl::DCRUniversal;

namespace {

class ShippedPresetXml : public ShippedRepoTest
{
protected:
    static std::unique_ptr<DPreset> fromXml(const QByteArray &xml)
    {
        QByteArray data = xml;
        QBuffer buffer(&data);
        return PresetXmlReader::buildPresetUP(&buffer, s_repo);
    }
};

const int shippedPresetTypes[]
    = {250, 251, 252, 360, 2000, 4000, 4001, 4002, 4003, 6401, 6500, 6501, 6502, 6504};

} // namespace

TEST_F(ShippedPresetXml, emptyPresetsOfEveryTypeSurviveARoundTripByteForByte)
{
    for (const int type : shippedPresetTypes) {
        SCOPED_TRACE(type);
        const QByteArray xml = s_repo->createEmptyXmlPreset(PresetTypeId{type});
        EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<configuration "
                                   "preset-type-id=\""
                                   + QByteArray::number(type) + "\">\n    <device>\n"));
        const std::unique_ptr<DPreset> preset = fromXml(xml);
        ASSERT_NE(preset, nullptr);
        EXPECT_EQ(preset->presetTypeId(), PresetTypeId{type});
        EXPECT_EQ(preset->presetDescription(), s_repo->configByPresetTypeId(PresetTypeId{type}));
        EXPECT_EQ(PresetXmlWriter::presetToXml(preset.get()), xml);
    }
    const auto fresh = s_repo->createEmptyPresetUP(PresetTypeId{6502});
    EXPECT_EQ(s_repo->createEmptyXmlPreset(PresetTypeId{6502}),
              PresetXmlWriter::presetToXml(fresh.get()));
}

TEST_F(ShippedPresetXml, filledPresetSurvivesARoundTrip)
{
    namespace H = TreeItemAddressHelper;
    auto preset = s_repo->createEmptyPresetUP(PresetTypeId{6500});
    preset->setNChildren({"device"}, "input", 8);
    preset->setNChildren({"device"}, "output", 6);
    for (int o = 0; o < 6; ++o) {
        preset->setNChildren(H::out(o), "eq", 20);
        preset->writeValue(H::out(o).go(u"eq[19]/gain"), -0.1 * o, true);
        preset->writeValue(H::out(o).go(u"fir"),
                           QVariant::fromValue(QList<float>(64, 0.001f * float(o + 1))),
                           false);
    }
    preset->writeValue({"device", "name"}, QStringLiteral("Main L/R <FOH>"), true);
    preset->writeValue({"device", "xover-type"}, 2, true);
    const QByteArray xml = PresetXmlWriter::presetToXml(preset.get());
    const std::unique_ptr<DPreset> copy = fromXml(xml);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(H::isIdWithRespectToAddrs(preset.get(), copy.get(), H::allChannels()));
    EXPECT_EQ(PresetXmlWriter::presetToXml(copy.get()), xml);
}

TEST_F(ShippedPresetXml, buildersAnswerNullForWhatTheyCannotBuild)
{
    QByteArray empty = s_repo->createEmptyXmlPreset(PresetTypeId{6501});
    struct Case
    {
        const char *what;
        QByteArray document;
    };
    QByteArray unknownType = empty;
    unknownType.replace("preset-type-id=\"6501\"", "preset-type-id=\"6503\"");
    QByteArray noType = empty;
    noType.replace(" preset-type-id=\"6501\"", "");
    const Case cases[] = {
        {"type without description", unknownType},
        {"no type id", noType},
        {"truncated", empty.left(empty.size() - 20)},
        {"not a preset", "<html/>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(fromXml(c.document), nullptr);
    }

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_EQ(PresetXmlReader::buildPresetUP(dir.filePath("absent.xml"), s_repo), nullptr);
    const QString fileName = dir.filePath("user.xml");
    {
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(empty), empty.size());
    }
    QObject parent;
    QPointer<DPreset> preset = PresetXmlReader::buildPreset(fileName, s_repo, &parent);
    ASSERT_FALSE(preset.isNull());
    EXPECT_EQ(preset->parent(), &parent);
    EXPECT_EQ(preset->presetTypeId(), PresetTypeId{6501});
}
