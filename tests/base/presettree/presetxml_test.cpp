#include <base/core/exception.h>
#include <base/presettree/dpreset.h>
#include <base/presettree/presetdescription.h>
#include <base/presettree/presetxmlreader.h>
#include <base/presettree/presetxmlwriter.h>
#include <base/presettree/routingmatrix.h>
#include <base/presettree/treeitem.h>
#include <base/presettree/treeitemdescription.h>

#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <tests/support/logcapture.h>

using namespace Lzk;

namespace {

// configuration > device > name, note (0..1), input (0..4) > gain, count, mute, eqtype,
// colour, fir, label; output (0..4) > gain. With a routing matrix unless told otherwise.
std::unique_ptr<PresetDescription> makeDescription(bool routingMatrix = true)
{
    auto d = std::make_unique<PresetDescription>(nullptr);
    d->setName(QStringLiteral("xml-test"));
    d->setRootTag(QStringLiteral("configuration"));
    d->setHasRoutingMatrix(routingMatrix);
    d->createTreeItemDescription("Root", "configuration", QMetaType::Void);
    d->createTreeItemDescription("Device", "device", QMetaType::Void);
    d->createTreeItemDescription("Input", "input", QMetaType::Void);
    d->createTreeItemDescription("Output", "output", QMetaType::Void);
    TreeItemDescription *name = d->createTreeItemDescription("Name", "name", QMetaType::QString);
    name->setMaximum(22);
    name->setDefaultValue(QStringLiteral("NoName"));
    d->createTreeItemDescription("Note", "note", QMetaType::QString);
    TreeItemDescription *gain = d->createTreeItemDescription("Gain", "gain", QMetaType::Double);
    gain->setMinimum(-80);
    gain->setMaximum(20);
    gain->setTransformFactor(10);
    gain->setTransformOffset(800);
    d->createTreeItemDescription("Count", "count", QMetaType::Int)->setDefaultValue(3);
    d->createTreeItemDescription("Mute", "mute", QMetaType::Bool);
    TreeItemDescription *eqtype
        = d->createTreeItemDescription("Type", "eqtype", TreeItemDescription::EnumerationType);
    eqtype->setValueList({"Low Pass", "Bell", "High Pass"}, {{"Peak", 1}});
    eqtype->setDefaultValue(QStringLiteral("Bell"));
    d->createTreeItemDescription("Colour", "colour", QMetaType::QColor);
    d->createTreeItemDescription("FIR", "fir", TreeItemDescription::floatVectorType());
    d->createTreeItemDescription("Label", "label", QMetaType::QString);

    d->connectTreeItemProperties("configuration", "device", 1, 1);
    d->connectTreeItemProperties("device", "name", 1, 1);
    d->connectTreeItemProperties("device", "note", 0, 1);
    d->connectTreeItemProperties("device", "input", 0, 4);
    d->connectTreeItemProperties("device", "output", 0, 4);
    for (const char *tag : {"gain", "count", "mute", "eqtype", "colour", "fir", "label"})
        d->connectTreeItemProperties("input", tag, 1, 1);
    d->connectTreeItemProperties("output", "gain", 1, 1);
    return d;
}

TIAddr inputItem(const char *tag, int input = 0)
{
    return TIAddr{"device", "input", input, tag};
}

bool readInto(DPreset &preset, const QByteArray &document)
{
    QByteArray data = document;
    QBuffer buffer(&data);
    return PresetXmlReader(&buffer).readPreset(&preset);
}

QByteArray lines(std::initializer_list<const char *> list)
{
    QByteArray text;
    for (const char *line : list)
        text += QByteArray(line) + '\n';
    return text;
}

class PresetXml : public ::testing::Test
{
protected:
    std::unique_ptr<PresetDescription> m_description = makeDescription();
};

} // namespace

// Stored presets are compared by their bytes; the layout must not drift.
TEST(PresetXmlWriter, writesTheReferenceLayoutByteForByte)
{
    auto d = std::make_unique<PresetDescription>(nullptr);
    d->setRootTag(QStringLiteral("configuration"));
    d->createTreeItemDescription("Root", "configuration", QMetaType::Void);
    d->createTreeItemDescription("Device", "device", QMetaType::Void);
    d->createTreeItemDescription("Name", "name", QMetaType::QString);
    d->createTreeItemDescription("Input", "input", QMetaType::Void);
    d->createTreeItemDescription("Gain", "gain", QMetaType::Double);
    d->createTreeItemDescription("FIR", "fir", TreeItemDescription::floatVectorType());
    d->connectTreeItemProperties("configuration", "device", 1, 1);
    d->connectTreeItemProperties("device", "name", 1, 1);
    d->connectTreeItemProperties("device", "input", 1, 1);
    d->connectTreeItemProperties("input", "gain", 1, 1);
    d->connectTreeItemProperties("input", "fir", 1, 1);

    DPreset preset(d.get());
    preset.setPresetTypeId(PresetTypeId{6401});
    preset.writeValue({"device", "name"}, QStringLiteral("<Unnamed Preset>"), false);
    preset.routingMatrix()->setDimensions(1, 1);

    const QByteArray expected = lines({
        R"(<?xml version="1.0" encoding="UTF-8"?>)",
        R"(<configuration preset-type-id="6401">)",
        R"(    <device>)",
        R"(        <name>)",
        R"(            &lt;Unnamed Preset&gt;)",
        R"(        </name>)",
        R"(        <input>)",
        R"(            <gain>)",
        R"(                0)",
        R"(            </gain>)",
        R"(            <fir/>)",
        R"(        </input>)",
        R"(    </device>)",
        R"(    <routing-connection>)",
        R"(        <routing-input>1</routing-input>)",
        R"(        <routing-output>1</routing-output>)",
        R"(        <routing-gain>0</routing-gain>)",
        R"(        <routing-delay>0</routing-delay>)",
        R"(        <routing-active>0</routing-active>)",
        R"(        <routing-exclude>0</routing-exclude>)",
        R"(    </routing-connection>)",
        R"(</configuration>)",
    });
    EXPECT_EQ(PresetXmlWriter::presetToXml(&preset).toStdString(), expected.toStdString());

    DPreset copy(d.get());
    ASSERT_TRUE(readInto(copy, expected));
    EXPECT_EQ(copy.readValue({"device", "name"}), QVariant("<Unnamed Preset>"));
}

TEST_F(PresetXml, roundTripKeepsValuesOfEveryType)
{
    DPreset preset(m_description.get());
    preset.setPresetTypeId(PresetTypeId{77});
    preset.setNChildren({"device"}, "input", 2);
    preset.setNChildren({"device"}, "output", 3);
    preset.writeValue(inputItem("gain", 1), -3.5, false);
    preset.writeValue(inputItem("count", 1), -12, false);
    preset.writeValue(inputItem("mute", 1), true, false);
    preset.writeValue(inputItem("eqtype", 1), 2, false);
    preset.writeValue(inputItem("colour", 1), QColor(10, 20, 30), false);
    preset.writeValue(inputItem("colour", 0), QColor(10, 20, 30, 40), false);
    preset.writeValue(
        inputItem("fir", 1), QVariant::fromValue(QList<float>{1.0f, 0.25f, -3e-7f}), false);
    preset.writeValue(inputItem("label", 1), QStringLiteral("  A<B & C  "), false);
    preset.routingMatrix()->setData(1, 2, -6.0, 0.0012345678, true, true);

    const QByteArray xml = PresetXmlWriter::presetToXml(&preset);
    EXPECT_TRUE(xml.contains("                  A&lt;B &amp; C  \n")) << xml.toStdString();
    EXPECT_TRUE(xml.contains("<routing-delay>0.00123457</routing-delay>"));

    DPreset copy(m_description.get());
    ASSERT_TRUE(readInto(copy, xml));
    EXPECT_EQ(copy.presetTypeId(), PresetTypeId{77});
    for (const char *tag : {"gain", "count", "mute", "eqtype", "colour", "fir"}) {
        for (int input : {0, 1}) {
            SCOPED_TRACE(std::string(tag) + " " + std::to_string(input));
            EXPECT_EQ(copy.readValue(inputItem(tag, input)),
                      preset.readValue(inputItem(tag, input)));
        }
    }
    // Texts lose their outer white space; crosspoints keep six significant digits.
    EXPECT_EQ(copy.readValue(inputItem("label", 1)), QVariant("A<B & C"));
    ASSERT_EQ(copy.routingMatrix()->inputCount(), 2);
    ASSERT_EQ(copy.routingMatrix()->outputCount(), 3);
    EXPECT_EQ(copy.routingMatrix()->gain(1, 2), -6.0);
    EXPECT_EQ(copy.routingMatrix()->delay(1, 2), 0.00123457);
    EXPECT_TRUE(copy.routingMatrix()->onOffState(1, 2));
    EXPECT_TRUE(copy.routingMatrix()->excludeFromDelay(1, 2));
    EXPECT_FALSE(copy.routingMatrix()->onOffState(0, 0));
}

// XML parsers turn a bare carriage return into a line feed.
TEST_F(PresetXml, carriageReturnsInTextsSurvive)
{
    DPreset preset(m_description.get());
    preset.setPresetTypeId(PresetTypeId{1});
    preset.setNChildren({"device"}, "input", 1);
    const QString text = QStringLiteral("one\rtwo\r\nthree");
    preset.writeValue(inputItem("label"), text, false);
    DPreset copy(m_description.get());
    ASSERT_TRUE(readInto(copy, PresetXmlWriter::presetToXml(&preset)));
    EXPECT_EQ(copy.readValue(inputItem("label")).toString(), text);
}

TEST_F(PresetXml, valueTextsOfTheWriter)
{
    DPreset preset(m_description.get());
    preset.setNChildren({"device"}, "input", 1);
    preset.writeValue(inputItem("fir"), QVariant::fromValue(QList<float>{1.0f, 0.25f}), false);
    // Colours pass through the device integer, which has no alpha.
    preset.writeValue(inputItem("colour"), QColor(255, 0, 0, 128), false);
    preset.writeValue(inputItem("gain"), 0.7, false);
    const QByteArray xml = PresetXmlWriter::presetToXml(&preset);
    EXPECT_TRUE(xml.contains("<fir>\n                1.000000000e+00 2.500000000e-01 \n"
                             "            </fir>"))
        << xml.toStdString();
    EXPECT_TRUE(xml.contains("<colour>\n                #ff0000\n"));
    EXPECT_TRUE(xml.contains("<gain>\n                0.7\n"));
    EXPECT_TRUE(xml.contains("<eqtype>\n                Bell\n"));
    EXPECT_TRUE(xml.contains("<mute>\n                false\n"));
}

TEST_F(PresetXml, readsLeafTextsByType)
{
    struct Case
    {
        const char *tag;
        const char *text;
        QVariant value;
        bool parseError;
    };
    const Case cases[] = {
        {"mute", "True", false, false},
        {"mute", "untrue", true, false},
        {"count", "\n            12\n        ", 12.0, false},
        {"count", "12.5", 3.0, true},
        {"gain", " -3.25 ", -3.2, false}, // on the device's 0.1 dB grid
        {"gain", "loud", 0.0, true},
        {"eqtype", "high pass", 2, false},
        {"eqtype", "Peak", 1, false},
        {"colour", " #0a141e ", QColor(10, 20, 30), false},
        {"colour", "blue", QColor(Qt::blue), false},
        {"colour", "#zz", QColor(), true},
        {"fir",
         "  1.5e0   2 \n -0.5 ",
         QVariant::fromValue(QList<float>{1.5f, 2.0f, -0.5f}),
         false},
        {"fir", "1 two", QVariant::fromValue(QList<float>()), true},
        {"label", "  spaced out  ", QString("spaced out"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " '" + c.text + "'");
        ZkTest::LogCapture log(QStringLiteral("zk.base.presettree.debug=true"));
        DPreset preset(m_description.get());
        const QByteArray document
            = QByteArray("<configuration preset-type-id=\"1\"><device><input><") + c.tag + ">"
              + c.text + "</" + c.tag + "></input></device></configuration>";
        ASSERT_TRUE(readInto(preset, document));
        EXPECT_EQ(preset.readValue(inputItem(c.tag)), c.value);
        EXPECT_EQ(log.contains("Error while parsing item:"), c.parseError);
    }
}

TEST_F(PresetXml, failedReadsLeaveThePresetUnchanged)
{
    DPreset preset(m_description.get());
    preset.setNChildren({"device"}, "input", 1);
    preset.writeValue(inputItem("count"), 42, false);
    preset.setPresetTypeId(PresetTypeId{5});
    const QByteArray before = PresetXmlWriter::presetToXml(&preset);

    DPreset source(m_description.get());
    source.setNChildren({"device"}, "input", 2);
    source.setNChildren({"device"}, "output", 1);
    source.setPresetTypeId(PresetTypeId{1});
    const QByteArray good = PresetXmlWriter::presetToXml(&source);
    ASSERT_TRUE(good.contains("</configuration>"));

    struct Case
    {
        const char *what;
        QByteArray document;
        const char *warning;
    };
    QByteArray unknownEnum = good;
    unknownEnum.replace("Bell", "Notch");
    QByteArray badRouting = good;
    badRouting.replace("<routing-gain>0</routing-gain>", "<routing-gain>-6 dB</routing-gain>");
    QByteArray badRoutingNumber = good;
    badRoutingNumber.replace("<routing-input>2</routing-input>",
                             "<routing-input>two</routing-input>");
    const Case cases[] = {
        {"truncated", good.left(good.size() / 2), "Failed to readSubTree:"},
        {"cut before the end tag",
         good.left(good.lastIndexOf("</configuration>")),
         "Failed to readSubTree:"},
        {"malformed",
         "<configuration preset-type-id=\"1\"><device><name>x</device></configuration>",
         "Failed to readSubTree:"},
        {"element in a leaf",
         "<configuration preset-type-id=\"1\"><device><name><b/></name></device></configuration>",
         "Failed to readSubTree:"},
        {"enum text not in the list", unknownEnum, "Failed to readSubTree (Lzk::TreeItemError):"},
        {"too many children",
         "<configuration><device><input/><input/><input/><input/><input/></device></configuration>",
         "Failed to readSubTree (Lzk::TreeItemError):"},
        {"routing number", badRoutingNumber, "Failed to readSubTree:"},
        {"routing gain", badRouting, "Failed to readSubTree:"},
        {"two devices",
         "<configuration><device/><device/></configuration>",
         "There seems to be more than one device defined in the file. Cannot parse."},
        {"unknown top element", "<configuration><devices/></configuration>", nullptr},
        {"other item at the top",
         "<configuration preset-type-id=\"1\"><output><gain>3</gain></output></configuration>",
         nullptr},
        {"no opening element", "<preset><device/></preset>", nullptr},
        {"empty", "", nullptr},
        {"not XML", "\x01\x02 binary", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ZkTest::LogCapture log(QStringLiteral("zk.base.presettree.debug=true"));
        EXPECT_FALSE(readInto(preset, c.document));
        EXPECT_EQ(PresetXmlWriter::presetToXml(&preset), before);
        if (c.warning) {
            EXPECT_TRUE(log.contains(QString::fromUtf8(c.warning)))
                << log.lines().join('\n').toStdString();
        }
    }
}

TEST_F(PresetXml, routingConnectionsThatDoNotFitAreSkipped)
{
    ZkTest::LogCapture log(QStringLiteral("zk.base.presettree.debug=true"));
    DPreset preset(m_description.get());
    ASSERT_TRUE(readInto(preset, R"(<configuration preset-type-id="9">
        <device><input/><output/><output/></device>
        <routing-connection><routing-input>0</routing-input><routing-output>1</routing-output>
            <routing-active>1</routing-active></routing-connection>
        <routing-connection><routing-gain>-3</routing-gain></routing-connection>
        <routing-connection/>
        <routing-connection><routing-input>-2147483648</routing-input>
            <routing-output>1</routing-output><routing-active>1</routing-active></routing-connection>
        <routing-connection><routing-input>1</routing-input>
            <routing-output>-2147483648</routing-output></routing-connection>
        <routing-connection><routing-input>1</routing-input><routing-output>2</routing-output>
            <routing-gain>-3</routing-gain><routing-active>5</routing-active>
            <routing-note>x</routing-note></routing-connection>
        </configuration>)"));
    EXPECT_EQ(preset.presetTypeId(), PresetTypeId{9});
    EXPECT_EQ(log.lines().filter("Failed to write data to RoutingModel").size(), 3);
    EXPECT_TRUE(log.contains("Skipping unknown element in routing matrix \"routing-note\""));
    EXPECT_EQ(preset.routingMatrix()->gain(0, 1), -3.0);
    EXPECT_TRUE(preset.routingMatrix()->onOffState(0, 1));
    EXPECT_FALSE(preset.routingMatrix()->onOffState(0, 0));
}

TEST_F(PresetXml, documentsWithoutTypeIdOrWhiteSpaceOrWithUnknownElements)
{
    DPreset indented(m_description.get());
    indented.setNChildren({"device"}, "input", 2);
    indented.setNChildren({"device"}, "output", 1);
    indented.writeValue(inputItem("gain", 1), 6.0, false);
    indented.routingMatrix()->setData(1, 0, -1.5, 0.25, true, false);
    const QByteArray xml = PresetXmlWriter::presetToXml(&indented);

    // Without white space, with comments, unknown nested elements and no type id.
    QByteArray compact = xml;
    compact.replace('\n', "");
    compact.replace("    ", "");
    compact.replace(" preset-type-id=\"-3\"", "");
    compact.replace("<device>", "<device><!-- c --><unknown><gain>1</gain></unknown>");
    compact.replace("<output>", "<output><mute>true</mute>");
    DPreset preset(m_description.get());
    preset.setPresetTypeId(PresetTypeId{12});
    ASSERT_TRUE(readInto(preset, compact)) << compact.toStdString();
    EXPECT_EQ(preset.presetTypeId(), PresetTypeId{-1});
    EXPECT_EQ(preset.readValue(inputItem("gain", 1)), QVariant(6.0));
    EXPECT_EQ(preset.nChildren({"device"}, "output"), 1);
    EXPECT_EQ(preset.routingMatrix()->gain(1, 0), -1.5);
    EXPECT_EQ(preset.routingMatrix()->delay(1, 0), 0.25);
}

TEST(PresetXmlWriter, routingConnectionsInInputOutputOrderOnlyWithAMatrix)
{
    for (const bool withMatrix : {true, false}) {
        SCOPED_TRACE(withMatrix);
        const auto d = makeDescription(withMatrix);
        DPreset preset(d.get());
        preset.setNChildren({"device"}, "input", 2);
        preset.setNChildren({"device"}, "output", 3);
        preset.routingMatrix()->setDimensions(2, 3);
        const QString xml = QString::fromUtf8(PresetXmlWriter::presetToXml(&preset));
        QStringList pairs;
        qsizetype at = 0;
        while ((at = xml.indexOf(u"<routing-input>", at)) >= 0) {
            const qsizetype in = at + 15;
            const qsizetype out = xml.indexOf(u"<routing-output>", at) + 16;
            pairs.append(xml.mid(in, 1) + u',' + xml.mid(out, 1));
            at = out;
        }
        const QStringList expected
            = withMatrix ? QStringList{"1,1", "1,2", "1,3", "2,1", "2,2", "2,3"} : QStringList();
        EXPECT_EQ(pairs, expected);
    }
}

TEST(PresetXmlWriter, itemsWithoutValueOrChildrenAreEmptyElements)
{
    auto d = std::make_unique<PresetDescription>(nullptr);
    d->setRootTag(QStringLiteral("configuration"));
    d->setHasRoutingMatrix(false);
    d->createTreeItemDescription("Root", "configuration", QMetaType::Void);
    d->createTreeItemDescription("Device", "device", QMetaType::Void);
    d->createTreeItemDescription("Note", "note", QMetaType::QString);
    d->connectTreeItemProperties("configuration", "device", 1, 1);
    d->connectTreeItemProperties("device", "note", 0, 2);
    DPreset preset(d.get());
    preset.setPresetTypeId(PresetTypeId{3});
    EXPECT_EQ(PresetXmlWriter::presetToXml(&preset),
              lines({R"(<?xml version="1.0" encoding="UTF-8"?>)",
                     R"(<configuration preset-type-id="3">)",
                     R"(    <device/>)",
                     R"(</configuration>)"}));
}

TEST_F(PresetXml, subtreeDocuments)
{
    DPreset preset(m_description.get());
    preset.setNChildren({"device"}, "output", 1);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    PresetXmlWriter(&preset).writeSubTree(&buffer, preset.itemForAddress({"device", "output"}));
    EXPECT_FALSE(buffer.isOpen());
    const QByteArray expected = lines({R"(<?xml version="1.0" encoding="UTF-8"?>)",
                                       R"(<subtree>)",
                                       R"(    <output>)",
                                       R"(        <gain>)",
                                       R"(            0)",
                                       R"(        </gain>)",
                                       R"(    </output>)",
                                       R"(</subtree>)"});
    EXPECT_EQ(bytes, expected);
    buffer.close();
    PresetXmlReader reader(&buffer);
    EXPECT_EQ(reader.presetTypeId(), PresetXmlReader::NoPresetTypeId);
}

TEST_F(PresetXml, filesAndBuffers)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    DPreset preset(m_description.get());
    preset.setPresetTypeId(PresetTypeId{31});
    preset.setNChildren({"device"}, "input", 1);
    preset.writeValue(inputItem("label"), QStringLiteral("first"), false);

    const QString fileName = dir.filePath("preset.xml");
    preset.saveFile(fileName);
    preset.writeValue(inputItem("label"), QStringLiteral("second"), false);
    preset.saveFile(fileName);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"preset.xml"});

    DPreset loaded(m_description.get(), fileName);
    EXPECT_EQ(loaded.readValue(inputItem("label")), QVariant("second"));
    EXPECT_EQ(loaded.presetTypeId(), PresetTypeId{31});

    const QString missingDir = dir.filePath("absent/preset.xml");
    EXPECT_FALSE(PresetXmlWriter(&preset).writeFile(missingDir, nullptr));
    try {
        preset.saveFile(missingDir);
        ADD_FAILURE() << "no error";
    } catch (const PresetSaveFailed &e) {
        EXPECT_EQ(e.message(), "Failed to save preset \"" + missingDir + "\".");
    }

    const QString missingFile = dir.filePath("absent.xml");
    try {
        loaded.loadFile(missingFile);
        ADD_FAILURE() << "no error";
    } catch (const PresetLoadFailed &e) {
        EXPECT_EQ(e.message(), "Failed to load preset \"" + missingFile + "\".");
    }
    EXPECT_EQ(loaded.readValue(inputItem("label")), QVariant("second"));

    QByteArray broken("<configuration><device><input><label>x</input>");
    QBuffer buffer(&broken);
    try {
        loaded.readDataFromBuffer(&buffer);
        ADD_FAILURE() << "no error";
    } catch (const PresetLoadFailed &e) {
        EXPECT_EQ(e.message(), "Failed to load preset \"<< attempt to copy from buffer >>\".");
    }

    // A buffer the caller opened already is read from its start.
    QByteArray good = PresetXmlWriter::presetToXml(&preset);
    QBuffer open(&good);
    ASSERT_TRUE(open.open(QIODevice::ReadOnly));
    open.seek(10);
    loaded.readDataFromBuffer(&open);
    EXPECT_EQ(PresetXmlWriter::presetToXml(&loaded), good);
}
