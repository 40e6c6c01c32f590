#include "presetdescriptionxmlreader.h"

#include "presetdescription.h"
#include "treeitemdescription.h"

#include <base/core/exception.h>
#include <base/core/logging.h>

#include <QFile>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QStringList>
#include <QVariant>
#include <QXmlStreamReader>

#include <map>
#include <optional>
#include <set>

namespace Lzk {

namespace {

// One pass over one definition document into one description.
class DefinitionParser
{
public:
    DefinitionParser(QIODevice *device,
                     PresetDescription *description,
                     const std::map<QString, std::unique_ptr<PresetDescription>> &bases)
        : m_xml(device)
        , m_description(description)
        , m_bases(bases)
    {}

    void parse()
    {
        if (!findConfigurationElement()) {
            if (!m_xml.hasError())
                m_xml.raiseError(QStringLiteral("No configuration element"));
            throwXmlError();
        }
        m_description->setName(m_xml.attributes().value(QLatin1StringView("name")).toString());
        while (m_xml.readNextStartElement()) {
            const QStringView element = m_xml.name();
            if (element == u"inherit")
                inherit(readCharacters());
            else if (element == u"root-item")
                m_description->setRootTag(readCharacters());
            else if (element == u"routing-matrix")
                m_description->setHasRoutingMatrix(readBoolean());
            else if (element == u"tree-item-properties")
                readTreeItemProperties();
            else if (element == u"family")
                readFamily();
            else
                skipUnknownElement();
        }
        throwIfXmlError();
        checkRequiredChildren();
    }

private:
    // Presets create required children (minimum counts) recursively, so such children must
    // not lead back to their parent and must not multiply beyond a sane tree size.
    void checkRequiredChildren() const
    {
        std::map<const TreeItemDescription *, qint64> sizes;
        std::set<const TreeItemDescription *> open;
        for (const auto &description : m_description->itemDescriptions())
            defaultTreeSize(description.get(), sizes, open);
    }

    qint64 defaultTreeSize(const TreeItemDescription *description,
                           std::map<const TreeItemDescription *, qint64> &sizes,
                           std::set<const TreeItemDescription *> &open) const
    {
        if (const auto known = sizes.find(description); known != sizes.end())
            return known->second;
        if (!open.insert(description).second)
            throwDescriptionError(
                QStringLiteral("Item %1 contains itself through its required children")
                    .arg(description->xmlTag()));
        qint64 size = 1;
        for (const TreeItemConnection &connection : description->connections()) {
            if (connection.minCount <= 0)
                continue;
            // Both factors stay at or below the limit, so the product cannot overflow.
            size += connection.minCount * defaultTreeSize(connection.description, sizes, open);
            if (size > s_maxDefaultTreeSize)
                throwDescriptionError(QStringLiteral("Item %1 needs more than %2 items by default")
                                          .arg(description->xmlTag())
                                          .arg(s_maxDefaultTreeSize));
        }
        open.erase(description);
        sizes.emplace(description, size);
        return size;
    }

    static constexpr qint64 s_maxDefaultTreeSize = 100000;

    bool findConfigurationElement()
    {
        while (!m_xml.atEnd()) {
            m_xml.readNext();
            if (m_xml.isStartElement()
                && m_xml.name().compare(u"configuration", Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    }

    [[noreturn]] void throwXmlError() const
    {
        throw PresetDescriptionError(QStringLiteral("xmlreader"), m_xml.errorString());
    }

    void throwIfXmlError() const
    {
        if (m_xml.hasError())
            throwXmlError();
    }

    [[noreturn]] void throwDescriptionError(const QString &reason) const
    {
        throw PresetDescriptionError(m_description->name(), reason);
    }

    void inherit(const QString &baseName)
    {
        const auto base = m_bases.find(baseName);
        if (base == m_bases.end())
            throwDescriptionError(QStringLiteral("Base %1 not available").arg(baseName));
        m_description->inheritFrom(base->second.get());
    }

    static int typeCode(const QString &word)
    {
        if (word == u"enum")
            return TreeItemDescription::EnumerationType;
        const QMetaType type = QMetaType::fromName(word.toLatin1());
        if (!type.isValid())
            qCCritical(lcPresetTree) << "Unknown type in Config file:" << word;
        return type.id();
    }

    void readTreeItemProperties()
    {
        QString name;
        QString xmlTag;
        std::optional<int> valueType;
        TreeItemDescription *item = nullptr;
        while (m_xml.readNextStartElement()) {
            const QStringView element = m_xml.name();
            if (!item) {
                // Properties before the complete header have nothing to go to.
                if (element == u"name")
                    name = readCharacters();
                else if (element == u"xml-tag")
                    xmlTag = readCharacters();
                else if (element == u"type")
                    valueType = typeCode(readCharacters());
                else
                    skipUnknownElement();
                if (!name.isEmpty() && !xmlTag.isEmpty() && valueType)
                    item = m_description->createTreeItemDescription(name, xmlTag, *valueType);
            } else if (element == u"unit") {
                item->setUnit(readCharacters());
            } else if (element == u"min") {
                item->setMinimum(readDouble());
            } else if (element == u"max") {
                item->setMaximum(readDouble());
            } else if (element == u"default-value") {
                item->setDefaultValue(readData(item->valueType()));
            } else if (element == u"value-list") {
                readValueList(item);
            } else if (element == u"transform-factor") {
                item->setTransformFactor(readDouble());
            } else if (element == u"transform-offset") {
                item->setTransformOffset(readInt());
            } else {
                skipUnknownElement();
            }
        }
        throwIfXmlError();
    }

    void readValueList(TreeItemDescription *item)
    {
        QStringList names;
        QHash<QString, int> aliases;
        while (m_xml.readNextStartElement()) {
            const QString element = m_xml.name().toString();
            if (element.startsWith(u"value")) {
                names.append(readCharacters());
            } else if (element.startsWith(u"alt-value")) {
                const QString alias = readCharacters();
                if (names.isEmpty())
                    qCWarning(lcPresetTree) << "Alias without a value in list of" << item->xmlTag()
                                            << ":" << alias << "Ignoring.";
                else
                    aliases.insert(alias, int(names.size() - 1));
            } else {
                const QString text
                    = m_xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
                throwIfXmlError();
                qCCritical(lcPresetTree)
                    << "Unknown element in value list:" << element << text << "Ignoring.";
            }
        }
        throwIfXmlError();
        if (!names.isEmpty())
            item->setValueList(names, aliases);
    }

    void readFamily()
    {
        QString parent;
        while (m_xml.readNextStartElement()) {
            const QStringView element = m_xml.name();
            if (element == u"parent") {
                parent = readCharacters();
            } else if (element == u"child") {
                readChild(parent);
            } else if (element == u"helper") {
                skipUnknownElement();
            } else {
                qCWarning(lcPresetTree) << "Unknown element tag in family:" << element;
                skipUnknownElement();
            }
        }
        throwIfXmlError();
    }

    void readChild(const QString &parent)
    {
        if (parent.isEmpty())
            throwDescriptionError(QStringLiteral(
                "Error in config file: <child> in <family> defined before <parent>."));
        QString xmlTag;
        int minCount = 1;
        int maxCount = 1;
        while (m_xml.readNextStartElement()) {
            const QStringView element = m_xml.name();
            if (element == u"xml-tag") {
                xmlTag = readCharacters();
            } else if (element == u"min-elements") {
                minCount = readInt();
            } else if (element == u"max-elements") {
                maxCount = readInt();
            } else {
                qCWarning(lcPresetTree)
                    << "Unknown element tag in child of" << parent << ":" << element;
                skipUnknownElement();
            }
        }
        throwIfXmlError();
        if (xmlTag.isEmpty())
            throwDescriptionError(
                QStringLiteral("Error in config file: <child> of %1 has no <xml-tag>.")
                    .arg(parent));
        m_description->connectTreeItemProperties(parent, xmlTag, minCount, maxCount);
    }

    QVariant readData(int valueType)
    {
        switch (valueType) {
        case QMetaType::Double:
            return readDouble();
        case QMetaType::Int:
            return readInt();
        case QMetaType::Bool:
            return readBoolean();
        case QMetaType::QString:
        case TreeItemDescription::EnumerationType:
            return readCharacters();
        default: {
            const QString element = m_xml.name().toString();
            const QString text = readCharacters();
            qCCritical(lcPresetTree)
                << "readData called for unsupported type" << valueType << ":" << element << text;
            return QVariant();
        }
        }
    }

    QString readRawCharacters()
    {
        const QString text = m_xml.readElementText();
        throwIfXmlError();
        return text;
    }

    QString readCharacters() { return readRawCharacters().trimmed(); }

    // Untrimmed on purpose: " true" and "True" read as false.
    bool readBoolean() { return readRawCharacters().startsWith(u"true"); }

    double readDouble()
    {
        const QString text = readCharacters();
        bool ok = false;
        const double value = text.toDouble(&ok);
        if (!ok)
            throw PresetDescriptionError(QStringLiteral("xmlread"),
                                         QStringLiteral("readDouble failed on: %1").arg(text));
        return value;
    }

    int readInt()
    {
        const QString text = readCharacters();
        bool ok = false;
        const int value = text.toInt(&ok, 10);
        if (!ok)
            throw PresetDescriptionError(QStringLiteral("xmlread"),
                                         QStringLiteral("readInt failed on: %1").arg(text));
        return value;
    }

    void skipUnknownElement()
    {
        m_xml.skipCurrentElement();
        throwIfXmlError();
    }

    QXmlStreamReader m_xml;
    PresetDescription *m_description;
    const std::map<QString, std::unique_ptr<PresetDescription>> &m_bases;
};

} // namespace

PresetDescriptionXmlReader::PresetDescriptionXmlReader()
{
    qRegisterMetaType<QList<float>>("FloatVector");
}

PresetDescriptionXmlReader::~PresetDescriptionXmlReader() = default;

void PresetDescriptionXmlReader::addBaseFile(const QString &path)
{
    auto base = std::make_unique<PresetDescription>(nullptr);
    readDescription(path, base.get());
    const QString name = base->name();
    m_bases.try_emplace(name, std::move(base));
}

void PresetDescriptionXmlReader::readDescription(const QString &path,
                                                 PresetDescription *description) const
{
    qCDebug(lcPresetTree) << "Reading" << path << "...";
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw PresetDescriptionError(path, QStringLiteral("Could not open"));
    read(&file, description);
}

void PresetDescriptionXmlReader::read(QIODevice *device, PresetDescription *description) const
{
    DefinitionParser(device, description, m_bases).parse();
}

} // namespace Lzk
