#include "presetxmlreader.h"

#include "abstractpresetdescriptionrepo.h"
#include "dpreset.h"
#include "presetdescription.h"
#include "routingmatrix.h"
#include "treeitem.h"
#include "treeitemdescription.h"
#include "treeitemerror.h"

#include <base/core/exception.h>
#include <base/core/logging.h>

#include <QColor>
#include <QFile>
#include <QHash>
#include <QIODevice>

#include <optional>

namespace Lzk {

namespace {

// A part of the document that cannot be taken as it stands; the read fails as a whole.
class DocumentError : public Exception
{
public:
    using Exception::Exception;
};

std::optional<QVariant> parseValue(const TreeItemDescription *description, const QString &text)
{
    const int type = description->valueType();
    bool ok = true;
    if (type == QMetaType::Bool)
        return QVariant(text.contains(u"true"));
    if (type == QMetaType::Int) {
        const int value = text.trimmed().toInt(&ok, 10);
        return ok ? std::optional<QVariant>(value) : std::nullopt;
    }
    if (type == QMetaType::Double) {
        const double value = text.trimmed().toDouble(&ok);
        return ok ? std::optional<QVariant>(value) : std::nullopt;
    }
    if (type == QMetaType::QString || description->isEnumeration())
        return QVariant(text.trimmed());
    if (type == QMetaType::QColor) {
        const QColor colour = QColor::fromString(text.trimmed());
        return colour.isValid() ? std::optional<QVariant>(colour) : std::nullopt;
    }
    if (type == TreeItemDescription::floatVectorType()) {
        // Split by hand: FIR texts run to hundreds of kilobytes.
        QList<float> numbers;
        const QStringView view(text);
        qsizetype i = 0;
        while (i < view.size()) {
            while (i < view.size() && view.at(i).isSpace())
                ++i;
            qsizetype end = i;
            while (end < view.size() && !view.at(end).isSpace())
                ++end;
            if (end > i) {
                numbers.append(view.sliced(i, end - i).toFloat(&ok));
                if (!ok)
                    return std::nullopt;
            }
            i = end;
        }
        return QVariant::fromValue(numbers);
    }
    return std::nullopt;
}

bool isKnownValueType(const TreeItemDescription *description)
{
    switch (description->valueType()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::Double:
    case QMetaType::QString:
    case QMetaType::QColor:
    case QMetaType::Void:
    case TreeItemDescription::EnumerationType:
        return true;
    default:
        return description->valueType() == TreeItemDescription::floatVectorType();
    }
}

bool isTopLevelItem(const PresetDescription *description, const TreeItemDescription *item)
{
    const TreeItemDescription *root
        = description->itemDescriptionByXmlTag(QStringLiteral("configuration"));
    return root && root->connectionTo(item).maxCount > 0;
}

DPreset *withParent(std::unique_ptr<DPreset> preset, QObject *parent)
{
    if (preset)
        preset->setParent(parent);
    return preset.release();
}

} // namespace

PresetXmlReader::PresetXmlReader(QIODevice *device)
{
    readOpeningTag(device);
}

PresetXmlReader::~PresetXmlReader() = default;

void PresetXmlReader::readOpeningTag(QIODevice *device)
{
    m_presetTypeId = DeviceNotOpened;
    const bool readable
        = device->isOpen() ? device->isReadable() : device->open(QIODevice::ReadOnly);
    if (!readable) {
        qCWarning(lcPresetTree) << "Failed to open inputStream for reading:"
                                << device->errorString();
        return;
    }
    m_presetTypeId = NoOpeningElement;
    if (!device->isSequential())
        device->seek(0);
    m_xml.setDevice(device);
    while (!m_xml.atEnd() && !m_xml.hasError()) {
        m_xml.readNext();
        if (m_xml.isStartElement()
            && (m_xml.name().compare(u"configuration", Qt::CaseInsensitive) == 0
                || m_xml.name().compare(u"subtree", Qt::CaseInsensitive) == 0)) {
            bool ok = false;
            const int id
                = m_xml.attributes().value(QLatin1StringView("preset-type-id")).toInt(&ok, 10);
            m_presetTypeId = ok ? id : NoPresetTypeId;
            return;
        }
    }
}

bool PresetXmlReader::readPreset(DPreset *preset)
{
    std::unique_ptr<TreeItem> tree = readTree(preset->presetDescription());
    if (!tree)
        return false;
    preset->routingMatrix()->adaptDimensionsToDeviceItem(*tree);
    preset->setPresetTypeId(PresetTypeId{m_presetTypeId});
    preset->replaceDeviceItem(std::move(tree));
    RoutingMatrix *matrix = preset->routingMatrix();
    for (const RoutingConnection &c : std::as_const(m_routingConnections)) {
        // Numbers count from 1; checked before the subtraction, which could overflow.
        if (c.input < 1 || c.output < 1
            || !matrix->setData(
                c.input - 1, c.output - 1, c.gainDb, c.delayS, c.on, c.excludeFromDelay))
            qCCritical(lcPresetTree) << "Failed to write data to RoutingModel";
    }
    return true;
}

std::unique_ptr<TreeItem> PresetXmlReader::readTree(const PresetDescription *description)
{
    std::unique_ptr<TreeItem> tree;
    try {
        tree = read(description);
    } catch (const TreeItemError &e) {
        qCWarning(lcPresetTree).noquote()
            << "Failed to readSubTree (Lzk::TreeItemError):" << e.message();
        return {};
    } catch (const DocumentError &e) {
        qCWarning(lcPresetTree).noquote() << "Failed to readSubTree:" << e.message();
        return {};
    }
    if (m_xml.hasError()) {
        qCWarning(lcPresetTree) << "Failed to readSubTree:" << m_xml.errorString();
        return {};
    }
    return tree;
}

std::unique_ptr<TreeItem> PresetXmlReader::read(const PresetDescription *description)
{
    if (m_presetTypeId <= NoOpeningElement)
        return {};
    std::unique_ptr<TreeItem> tree;
    while (m_xml.readNextStartElement()) {
        const QString name = m_xml.name().toString();
        if (name == u"routing-connection") {
            readRoutingConnection();
            continue;
        }
        const TreeItemDescription *itemDescription = description->itemDescriptionByXmlTag(name);
        // Only a child type of the root may stand here; another item would replace the device.
        if (!itemDescription || !isTopLevelItem(description, itemDescription))
            return {};
        if (tree) {
            qCWarning(lcPresetTree)
                << "There seems to be more than one device defined in the file. Cannot parse.";
            return {};
        }
        tree = std::make_unique<TreeItem>(itemDescription, false, nullptr);
        parseChildren(tree.get(), description);
    }
    return tree;
}

void PresetXmlReader::parseChildren(TreeItem *item, const PresetDescription *description)
{
    QHash<QString, int> counts;
    while (m_xml.readNextStartElement()) {
        const QString name = m_xml.name().toString();
        const int index = counts[name]++;
        readSubItems(item, description, name, index);
    }
}

void PresetXmlReader::readSubItems(TreeItem *item,
                                   const PresetDescription *description,
                                   const QString &name,
                                   int index)
{
    const TreeItemDescription *childDescription = description->itemDescriptionByXmlTag(name);
    if (!childDescription || item->description()->connectionTo(childDescription).maxCount <= 0) {
        m_xml.skipCurrentElement();
        return;
    }
    TreeItem *child = item->childCountByItemDescription(childDescription) > index
                          ? item->child(name, index)
                          : item->createChildInternal(childDescription);
    if (!childDescription->connections().isEmpty())
        parseChildren(child, description);
    else
        readData(child);
}

void PresetXmlReader::readData(TreeItem *item)
{
    const TreeItemDescription *description = item->description();
    const QString name = m_xml.name().toString();
    const QString text = m_xml.readElementText();
    if (m_xml.hasError())
        return; // reported by readTree
    if (!isKnownValueType(description)) {
        qCWarning(lcPresetTree) << "Unknown data type in" << name << ":"
                                << description->valueType();
        return;
    }
    if (description->valueType() == QMetaType::Void)
        return;
    const std::optional<QVariant> value = parseValue(description, text);
    if (!value) {
        qCWarning(lcPresetTree) << "Error while parsing item:" << name << text;
        return;
    }
    if (description->isEnumeration())
        item->setData(description->binaryValueFromValueListString(value->toString()));
    else
        item->setData(*value);
}

void PresetXmlReader::readRoutingConnection()
{
    RoutingConnection connection;
    while (m_xml.readNextStartElement()) {
        const QString name = m_xml.name().toString();
        const QString text = m_xml.readElementText().trimmed();
        if (m_xml.hasError())
            return;
        bool ok = true;
        if (name == u"routing-input")
            connection.input = text.toInt(&ok, 10);
        else if (name == u"routing-output")
            connection.output = text.toInt(&ok, 10);
        else if (name == u"routing-gain")
            connection.gainDb = text.toDouble(&ok);
        else if (name == u"routing-delay")
            connection.delayS = text.toDouble(&ok);
        else if (name == u"routing-active")
            connection.on = text.toInt(&ok, 10) != 0;
        else if (name == u"routing-exclude")
            connection.excludeFromDelay = text.toInt(&ok, 10) != 0;
        else
            qCWarning(lcPresetTree) << "Skipping unknown element in routing matrix" << name;
        if (!ok)
            throw DocumentError(
                QStringLiteral("Unreadable %1 in routing matrix: %2").arg(name, text));
    }
    if (connection.input < 0 && connection.output < 0)
        return;
    m_routingConnections.append(connection);
}

std::unique_ptr<DPreset> PresetXmlReader::buildPresetUP(QIODevice *device,
                                                        const AbstractPresetDescriptionRepo *repo)
{
    PresetXmlReader reader(device);
    const PresetDescription *description
        = repo->configByPresetTypeId(PresetTypeId{reader.presetTypeId()});
    if (!description)
        return {};
    auto preset = std::make_unique<DPreset>(description);
    if (!reader.readPreset(preset.get()))
        return {};
    return preset;
}

std::unique_ptr<DPreset> PresetXmlReader::buildPresetUP(const QString &fileName,
                                                        const AbstractPresetDescriptionRepo *repo)
{
    if (!QFile::exists(fileName))
        return {};
    QFile file(fileName);
    return buildPresetUP(&file, repo);
}

DPreset *PresetXmlReader::buildPreset(QIODevice *device,
                                      const AbstractPresetDescriptionRepo *repo,
                                      QObject *parent)
{
    return withParent(buildPresetUP(device, repo), parent);
}

DPreset *PresetXmlReader::buildPreset(const QString &fileName,
                                      const AbstractPresetDescriptionRepo *repo,
                                      QObject *parent)
{
    return withParent(buildPresetUP(fileName, repo), parent);
}

} // namespace Lzk
