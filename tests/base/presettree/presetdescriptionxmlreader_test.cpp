#include <base/core/exception.h>
#include <base/presettree/presetdescription.h>
#include <base/presettree/presetdescriptionxmlreader.h>
#include <base/presettree/treeitemdescription.h>

#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <tests/support/logcapture.h>
#include <tests/support/tempfiles.h>

using namespace Lzk;

namespace {

// A small base of three leaf types for the concrete documents below to inherit.
const char baseDocument[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<configuration name="base" type="abstract">
    <root-item>configuration</root-item>
    <routing-matrix>false</routing-matrix>
    <tree-item-properties>
        <name>Gain</name><xml-tag>gain</xml-tag><type>double</type>
        <min>-80</min><max>20</max><default-value>0</default-value>
        <transform-factor>10</transform-factor><transform-offset>800</transform-offset>
    </tree-item-properties>
    <tree-item-properties>
        <name>Name</name><xml-tag>name</xml-tag><type>QString</type>
        <max>22</max><default-value>NoName</default-value>
    </tree-item-properties>
    <tree-item-properties>
        <name>Mute</name><xml-tag>mute</xml-tag><type>bool</type>
        <default-value>false</default-value>
    </tree-item-properties>
</configuration>
)";

// Node types for families: configuration, device and output.
const char nodeTypes[] = R"(
    <tree-item-properties><name>Root</name><xml-tag>configuration</xml-tag><type>void</type></tree-item-properties>
    <tree-item-properties><name>Device</name><xml-tag>device</xml-tag><type>void</type></tree-item-properties>
    <tree-item-properties><name>Output</name><xml-tag>output</xml-tag><type>void</type></tree-item-properties>
)";

QByteArray concrete(const QByteArray &body, const QByteArray &name = "d")
{
    return "<configuration name=\"" + name + "\"><inherit>base</inherit>" + nodeTypes + body
           + "</configuration>";
}

class DefinitionReader : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_reader.addBaseFile(writeFile("base.zkx", baseDocument));
    }

    QString writeFile(const QString &name, const QByteArray &content)
    {
        return ZkTest::writeFile(m_dir, name, content);
    }

    void read(const QByteArray &document, PresetDescription &description) const
    {
        QByteArray data = document;
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        m_reader.read(&buffer, &description);
    }

    // The error message, or an empty text when the document reads.
    QString errorOf(const QByteArray &document) const
    {
        PresetDescription description(nullptr);
        return errorOf([&] { read(document, description); });
    }

    static QString errorOf(const std::function<void()> &call)
    {
        try {
            call();
        } catch (const PresetDescriptionError &e) {
            return e.message();
        }
        return {};
    }

    QTemporaryDir m_dir;
    PresetDescriptionXmlReader m_reader;
};

} // namespace

TEST_F(DefinitionReader, readsHeaderPropertiesAndFamiliesOfAConcreteFile)
{
    PresetDescription d(nullptr);
    read(concrete(R"(
        <tree-item-properties>
            <name>Type</name><xml-tag>eqtype</xml-tag><type>enum</type>
            <value-list><value0>Bell</value0><value1>Low Shelf</value1></value-list>
            <default-value>Low Shelf</default-value>
        </tree-item-properties>
        <family>
            <parent>configuration</parent>
            <child><xml-tag>device</xml-tag></child>
        </family>
        <family>
            <parent>device</parent>
            <child><xml-tag>name</xml-tag></child>
            <child><xml-tag>output</xml-tag><min-elements>2</min-elements><max-elements>6</max-elements></child>
        </family>
        <family>
            <parent>output</parent>
            <child><xml-tag>gain</xml-tag></child>
            <child><xml-tag>mute</xml-tag><min-elements>0</min-elements><max-elements>0</max-elements></child>
        </family>
        <family>
            <parent>device</parent>
            <child><xml-tag>eqtype</xml-tag></child>
        </family>)"),
         d);

    EXPECT_EQ(d.name(), "d");
    EXPECT_EQ(d.rootTag(), "configuration");
    EXPECT_FALSE(d.hasRoutingMatrix());

    const TreeItemDescription *gain = d.itemDescriptionByXmlTag("gain");
    ASSERT_NE(gain, nullptr);
    EXPECT_EQ(gain->valueType(), QMetaType::Double);
    EXPECT_EQ(gain->minimum(), -80.0);
    EXPECT_EQ(gain->maximum(), 20.0);
    EXPECT_EQ(gain->transformFactor(), 10.0);
    EXPECT_EQ(gain->transformOffset(), 800.0);
    EXPECT_EQ(gain->binaryValueFromVariant(-3.0), 770);

    const TreeItemDescription *eqtype = d.itemDescriptionByXmlTag("eqtype");
    ASSERT_NE(eqtype, nullptr);
    EXPECT_TRUE(eqtype->isEnumeration());
    EXPECT_EQ(eqtype->defaultValue(), QVariant(1));

    EXPECT_EQ(d.itemConnection("configuration", "device"),
              (TreeItemConnection{d.itemDescriptionByXmlTag("device"), 1, 1}));
    EXPECT_EQ(d.itemConnection("device", "output").minCount, 2);
    EXPECT_EQ(d.itemConnection("device", "output").maxCount, 6);
    EXPECT_EQ(d.nMaxChildren("output", "mute"), 0);

    // Families of one parent accumulate in document order.
    QStringList deviceChildren;
    for (const TreeItemConnection &c : d.itemDescriptionByXmlTag("device")->connections())
        deviceChildren.append(c.description->xmlTag());
    EXPECT_EQ(deviceChildren, (QStringList{"name", "output", "eqtype"}));
}

TEST_F(DefinitionReader, inheritedItemDescriptionsAreSharedWithTheBase)
{
    PresetDescription first(nullptr);
    PresetDescription second(nullptr);
    read(concrete({}, "first"), first);
    read(concrete({}, "second"), second);
    EXPECT_EQ(first.itemDescriptions().value("gain"), second.itemDescriptions().value("gain"));
    EXPECT_NE(first.itemDescriptions().value("device"), second.itemDescriptions().value("device"));
}

TEST_F(DefinitionReader, acceptsAnyCaseOfTheTopElementAndReadsNothingAfterIt)
{
    PresetDescription d(nullptr);
    read("<?xml version=\"1.0\"?><!-- lead --><Configuration name=\"upper\">"
         "<inherit>base</inherit><!-- between --><root-item>top</root-item>"
         "<routing-matrix>true</routing-matrix></Configuration><unclosed>",
         d);
    EXPECT_EQ(d.name(), "upper");
    EXPECT_EQ(d.rootTag(), "top");
    EXPECT_TRUE(d.hasRoutingMatrix());
    EXPECT_NE(d.itemDescriptionByXmlTag("gain"), nullptr);
}

TEST_F(DefinitionReader, booleansAreTrueOnlyForTextBeginningWithTrue)
{
    struct Case
    {
        const char *text;
        bool value;
    };
    const Case cases[] = {
        {"true", true},
        {"trueish", true},
        {" true", false},
        {"True", false},
        {"false", false},
        {"", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        PresetDescription d(nullptr);
        const QByteArray text(c.text);
        read(concrete("<routing-matrix>" + text
                      + "</routing-matrix>"
                        "<tree-item-properties><name>Flag</name><xml-tag>flag</xml-tag>"
                        "<type>bool</type><default-value>"
                      + text + "</default-value></tree-item-properties>"),
             d);
        EXPECT_EQ(d.hasRoutingMatrix(), c.value);
        EXPECT_EQ(d.itemDescriptionByXmlTag("flag")->defaultValue(), QVariant(c.value));
    }
}

TEST_F(DefinitionReader, propertiesCountOnlyAfterTheCompleteHeader)
{
    PresetDescription d(nullptr);
    read(concrete(R"(
        <tree-item-properties>
            <unit>V_pk</unit><min>5</min>
            <name>Threshold</name><xml-tag>threshold</xml-tag><type>double</type>
            <name>Renamed</name><max>6500.5</max>
        </tree-item-properties>
        <tree-item-properties>
            <type>int</type><xml-tag>late-unit</xml-tag><name>Late</name>
            <unit>dB</unit><min>-0.5</min><unit>dBFS</unit>
        </tree-item-properties>
        <tree-item-properties><name>Incomplete</name><type>int</type></tree-item-properties>)"),
         d);
    const TreeItemDescription *threshold = d.itemDescriptionByXmlTag("threshold");
    ASSERT_NE(threshold, nullptr);
    EXPECT_EQ(threshold->name(), "Threshold");
    EXPECT_EQ(threshold->unit(), QString());
    EXPECT_EQ(threshold->minimum(), std::numeric_limits<double>::lowest());
    EXPECT_EQ(threshold->maximum(), 6500.5);

    const TreeItemDescription *late = d.itemDescriptionByXmlTag("late-unit");
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->unit(), "dBFS");
    EXPECT_EQ(late->minimum(), -0.5);

    // Three base types, three node types and the two complete ones.
    EXPECT_EQ(d.itemDescriptions().size(), 8);
}

TEST_F(DefinitionReader, valueListsWithAliasesAndUnknownElements)
{
    ZkTest::LogCapture log(QStringLiteral("zk.base.presettree.debug=true"));
    PresetDescription d(nullptr);
    read(concrete(R"(
        <tree-item-properties>
            <name>Measure</name><xml-tag>measure</xml-tag><type>enum</type>
            <value-list>
                <value0>FR And Phase</value0>
                <value1>FR Only</value1>
                <alt-value>partial</alt-value>
                <other>stray</other>
                <value2>Off</value2>
            </value-list>
        </tree-item-properties>
        <tree-item-properties>
            <name>Rate</name><xml-tag>rate</xml-tag><type>int</type>
            <value-list><value0>48000</value0></value-list>
            <value-list></value-list>
            <value-list><value0>44100</value0><value1>96000</value1></value-list>
        </tree-item-properties>)"),
         d);
    const TreeItemDescription *measure = d.itemDescriptionByXmlTag("measure");
    EXPECT_EQ(measure->valueList(), (QStringList{"FR And Phase", "FR Only", "Off"}));
    EXPECT_EQ(measure->aliases(), (QHash<QString, int>{{"partial", 1}}));
    EXPECT_EQ(measure->binaryValueFromValueListString("partial"), 1);
    // No default in the file: the first name.
    EXPECT_EQ(measure->defaultValue(), QVariant(0));
    EXPECT_TRUE(log.contains("Unknown element in value list: \"other\" \"stray\" Ignoring."));

    // An empty list changes nothing; a second list replaces the first.
    EXPECT_EQ(d.itemDescriptionByXmlTag("rate")->valueList(), (QStringList{"44100", "96000"}));
}

TEST_F(DefinitionReader, typesByNameIncludingFloatVectorAndUnknown)
{
    ZkTest::LogCapture log(QStringLiteral("zk.base.presettree.debug=true"));
    PresetDescription d(nullptr);
    read(concrete(R"(
        <tree-item-properties><name>FIR</name><xml-tag>fir</xml-tag><type>FloatVector</type>
            <default-value>1 2 3</default-value></tree-item-properties>
        <tree-item-properties><name>Colour</name><xml-tag>colour</xml-tag><type>QColor</type>
            <default-value>red</default-value></tree-item-properties>
        <tree-item-properties><name>Node</name><xml-tag>node</xml-tag><type>void</type>
            <default-value>x</default-value></tree-item-properties>
        <tree-item-properties><name>Odd</name><xml-tag>odd</xml-tag><type>Frobnicator</type>
            </tree-item-properties>
        <tree-item-properties><name>Count</name><xml-tag>count</xml-tag><type> int </type>
            <default-value>-7</default-value></tree-item-properties>)"),
         d);
    struct Case
    {
        const char *tag;
        int valueType;
        QVariant defaultValue;
    };
    const Case cases[] = {
        {"fir", QMetaType::fromType<QList<float>>().id(), QVariant()},
        {"colour", QMetaType::QColor, QVariant()},
        {"node", QMetaType::Void, QVariant()},
        {"odd", 0, QVariant()},
        {"count", QMetaType::Int, QVariant(-7)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tag);
        const TreeItemDescription *item = d.itemDescriptionByXmlTag(c.tag);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->valueType(), c.valueType);
        EXPECT_EQ(item->defaultValue(), c.defaultValue);
    }
    EXPECT_EQ(QMetaType::fromName("FloatVector"), QMetaType::fromType<QList<float>>());
    EXPECT_TRUE(log.contains("Unknown type in Config file: \"Frobnicator\""));
    EXPECT_TRUE(log.contains("readData called for unsupported type"));
    EXPECT_TRUE(log.contains("\"default-value\" \"red\""));
}

TEST_F(DefinitionReader, familySkipsHelpersSilentlyAndReportsOtherElements)
{
    ZkTest::LogCapture log(QStringLiteral("zk.base.presettree.debug=true"));
    PresetDescription d(nullptr);
    read(concrete(R"(
        <family>
            <helper><anything>at all</anything></helper>
            <parent>device</parent>
            <child><!-- note --><xml-tag>output</xml-tag><max-elements>4</max-elements></child>
            <sibling><child><xml-tag>name</xml-tag></child></sibling>
        </family>
        <unknown-top><nested/></unknown-top>)"),
         d);
    EXPECT_EQ(d.itemConnection("device", "output").minCount, 1);
    EXPECT_EQ(d.itemConnection("device", "output").maxCount, 4);
    EXPECT_FALSE(d.itemDescriptionByXmlTag("device")->hasChild(u"name"));
    EXPECT_TRUE(log.contains("Unknown element tag in family: \"sibling\""));
    EXPECT_FALSE(log.contains("helper"));
}

TEST_F(DefinitionReader, reportsBrokenDefinitions)
{
    struct Case
    {
        const char *what;
        QByteArray document;
        QString message; // empty: any "xmlreader" error
    };
    const Case cases[] = {
        {"no configuration element", "<?xml version=\"1.0\"?><other/>", {}},
        {"empty document", "", {}},
        {"not well-formed", "<configuration><root-item>x</configuration>", {}},
        {"element in a text element",
         "<configuration><root-item><b/></root-item></configuration>",
         {}},
        {"premature end", "<configuration name=\"d\"><inherit>base</inherit>", {}},
        {"number",
         concrete("<tree-item-properties><name>X</name><xml-tag>x</xml-tag>"
                  "<type>double</type><min>low</min></tree-item-properties>"),
         "PresetDescriptionError in xmlread: readDouble failed on: low"},
        {"fractional offset",
         concrete("<tree-item-properties><name>X</name><xml-tag>x</xml-tag>"
                  "<type>double</type><transform-offset>1.5</transform-offset>"
                  "</tree-item-properties>"),
         "PresetDescriptionError in xmlread: readInt failed on: 1.5"},
        {"integer beyond 32 bits",
         concrete("<family><parent>device</parent><child><xml-tag>output</xml-tag>"
                  "<max-elements>4294967296</max-elements></child></family>"),
         "PresetDescriptionError in xmlread: readInt failed on: 4294967296"},
        {"unknown base",
         "<configuration name=\"d\"><inherit>nope</inherit></configuration>",
         "PresetDescriptionError in d: Base nope not available"},
        {"inherit after items",
         concrete("<inherit>base</inherit>"),
         "PresetDescriptionError in d: inheritFrom can't be called after descriptions are "
         "assigned"},
        {"inherited tag defined again",
         concrete("<tree-item-properties><name>G</name><xml-tag>gain</xml-tag>"
                  "<type>int</type></tree-item-properties>"),
         "PresetDescriptionError in d: Duplicate definition of gain"},
        {"child before parent",
         concrete("<family><child><xml-tag>output</xml-tag></child></family>"),
         "PresetDescriptionError in d: Error in config file: <child> in <family> defined before "
         "<parent>."},
        {"child without tag",
         concrete("<family><parent>device</parent><child><min-elements>0</min-elements>"
                  "</child></family>"),
         "PresetDescriptionError in d: Error in config file: <child> of device has no "
         "<xml-tag>."},
        {"child is its parent",
         concrete("<family><parent>device</parent><child><xml-tag>device</xml-tag></child>"
                  "</family>"),
         "PresetDescriptionError in d: Can't connect device to itself"},
        {"undefined child",
         concrete("<family><parent>device</parent><child><xml-tag>ghost</xml-tag></child>"
                  "</family>"),
         "PresetDescriptionError in d: Can't add <child> ghost to <parent> device."},
        {"undefined parent",
         concrete("<family><parent>ghost</parent><child><xml-tag>device</xml-tag></child>"
                  "</family>"),
         "PresetDescriptionError in d: Can't add <child> device to <parent> ghost."},
        // Presets build required children recursively: a cycle never ends, and huge
        // minimum counts ask for more memory than any machine has.
        {"required children form a cycle",
         concrete("<family><parent>device</parent><child><xml-tag>output</xml-tag></child>"
                  "</family><family><parent>output</parent><child><xml-tag>device</xml-tag>"
                  "</child></family>"),
         "PresetDescriptionError in d: Item device contains itself through its required "
         "children"},
        {"absurd minimum count",
         concrete("<family><parent>device</parent><child><xml-tag>output</xml-tag>"
                  "<min-elements>2000000000</min-elements><max-elements>2000000000</max-elements>"
                  "</child></family>"),
         "PresetDescriptionError in d: Item device needs more than 100000 items by default"},
        {"minimum counts that multiply",
         concrete("<family><parent>configuration</parent><child><xml-tag>device</xml-tag>"
                  "<min-elements>1000</min-elements><max-elements>1000</max-elements></child>"
                  "</family><family><parent>device</parent><child><xml-tag>output</xml-tag>"
                  "<min-elements>1000</min-elements><max-elements>1000</max-elements></child>"
                  "</family>"),
         "PresetDescriptionError in d: Item configuration needs more than 100000 items by "
         "default"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString message = errorOf(c.document);
        if (c.message.isEmpty())
            EXPECT_TRUE(message.startsWith("PresetDescriptionError in xmlreader: "))
                << message.toStdString();
        else
            EXPECT_EQ(message, c.message);
    }
}

TEST_F(DefinitionReader, keepsWhatWasReadBeforeAnError)
{
    PresetDescription d(nullptr);
    const QString message = errorOf([&] {
        read(concrete("<family><parent>device</parent><child><xml-tag>ghost</xml-tag></child>"
                      "</family>"),
             d);
    });
    EXPECT_FALSE(message.isEmpty());
    EXPECT_EQ(d.name(), "d");
    EXPECT_NE(d.itemDescriptionByXmlTag("output"), nullptr);
}

TEST_F(DefinitionReader, filesByPath)
{
    const QString concretePath = writeFile("concrete.zkx", concrete({}));
    PresetDescription d(nullptr);
    m_reader.readDescription(concretePath, &d);
    EXPECT_EQ(d.itemDescriptions().size(), 6);

    // Reading the same file again into the same description.
    EXPECT_EQ(errorOf([&] { m_reader.readDescription(concretePath, &d); }),
              "PresetDescriptionError in d: inheritFrom can't be called after descriptions are "
              "assigned");

    const QString missing = m_dir.filePath("missing.zkx");
    EXPECT_EQ(errorOf([&] { m_reader.readDescription(missing, &d); }),
              "PresetDescriptionError in " + missing + ": Could not open");
    EXPECT_EQ(errorOf([&] { m_reader.addBaseFile(missing); }),
              "PresetDescriptionError in " + missing + ": Could not open");
}

TEST_F(DefinitionReader, keepsTheFirstOfTwoBasesWithOneName)
{
    m_reader.addBaseFile(writeFile("base2.zkx",
                                   R"(<configuration name="base"><root-item>other</root-item>
        <tree-item-properties><name>Only here</name><xml-tag>only</xml-tag><type>int</type>
        </tree-item-properties></configuration>)"));
    PresetDescription d(nullptr);
    read(concrete({}), d);
    EXPECT_EQ(d.rootTag(), "configuration");
    EXPECT_EQ(d.itemDescriptionByXmlTag("only"), nullptr);
    EXPECT_NE(d.itemDescriptionByXmlTag("mute"), nullptr);
}

TEST_F(DefinitionReader, inheritedDescriptionsOutliveTheReader)
{
    PresetDescription d(nullptr);
    {
        PresetDescriptionXmlReader reader;
        reader.addBaseFile(m_dir.filePath("base.zkx"));
        QByteArray data = concrete({});
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        reader.read(&buffer, &d);
    }
    const TreeItemDescription *name = d.itemDescriptionByXmlTag("name");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->defaultValue(), QVariant("NoName"));
    EXPECT_EQ(name->maximum(), 22.0);
}
