#include "presetxmlwriter.h"

#include "dpreset.h"
#include "presetdescription.h"
#include "routingmatrix.h"
#include "treeitem.h"

#include <base/core/logging.h>

#include <QBuffer>
#include <QSaveFile>
#include <QXmlStreamWriter>

namespace Lzk {

namespace {

constexpr int indentWidth = 4;

QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

PresetXmlWriter::PresetXmlWriter(const DPreset *preset)
    : m_preset(preset)
{}

void PresetXmlWriter::write(QIODevice *device)
{
    QXmlStreamWriter xml(device);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    m_depth = 0;
    xml.writeStartElement(QStringLiteral("configuration"));
    xml.writeAttribute(QStringLiteral("preset-type-id"),
                       QString::number(toInt(m_preset->presetTypeId())));
    m_depth = 1;
    for (const TreeItem *child : m_preset->rootItem()->children())
        writeSubItems(xml, child);
    if (m_preset->presetDescription()->hasRoutingMatrix())
        writeRoutingMatrix(xml);
    xml.writeEndElement();
    xml.writeEndDocument();
}

QByteArray PresetXmlWriter::subTreeToXml(const TreeItem *item)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter xml(&buffer);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("subtree"));
    m_depth = 1;
    writeSubItems(xml, item);
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}

void PresetXmlWriter::writeSubTree(QIODevice *device, const TreeItem *item)
{
    const QByteArray bytes = subTreeToXml(item);
    if (!device->open(QIODevice::ReadWrite)) {
        qCDebug(lcPresetTree) << "Could not open device for the subtree:" << device->errorString();
        return;
    }
    device->write(bytes);
    device->close();
}

bool PresetXmlWriter::writeFile(const QString &fileName, const TreeItem *item)
{
    const QByteArray bytes = item ? subTreeToXml(item) : presetToXml(m_preset);
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text) || file.write(bytes) != bytes.size()
        || !file.commit()) {
        qCDebug(lcPresetTree).noquote()
            << QStringLiteral("Error while creating file %1: %2").arg(fileName, file.errorString());
        file.cancelWriting();
        return false;
    }
    return true;
}

QByteArray PresetXmlWriter::presetToXml(const DPreset *preset)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    PresetXmlWriter(preset).write(&buffer);
    return bytes;
}

void PresetXmlWriter::writeSubItems(QXmlStreamWriter &xml, const TreeItem *item)
{
    xml.writeStartElement(item->xmlTag());
    const QString value = item->stringValue();
    if (!value.isEmpty()) {
        // The value stands on its own line, one step deeper than the item's tags.
        const QString indent(indentWidth * m_depth, u' ');
        xml.writeCharacters(u'\n' + indent + QString(indentWidth, u' '));
        writeValueText(xml, value);
        xml.writeCharacters(u'\n' + indent);
    }
    for (const TreeItem *child : item->children()) {
        ++m_depth;
        writeSubItems(xml, child);
        m_depth = std::max(0, m_depth - 1);
    }
    xml.writeEndElement();
}

void PresetXmlWriter::writeValueText(QXmlStreamWriter &xml, const QString &value)
{
    // A parser turns a literal carriage return into a line feed; a character reference survives.
    const QList<QStringView> pieces = QStringView(value).split(u'\r');
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            xml.writeEntityReference(QStringLiteral("#13"));
        if (!pieces.at(i).isEmpty())
            xml.writeCharacters(pieces.at(i).toString());
    }
}

void PresetXmlWriter::writeRoutingMatrix(QXmlStreamWriter &xml) const
{
    const RoutingMatrix *matrix = m_preset->routingMatrix();
    for (int i = 0; i < matrix->inputCount(); ++i) {
        for (int o = 0; o < matrix->outputCount(); ++o) {
            const RoutingItem &crosspoint = matrix->routingItem(i, o);
            xml.writeStartElement(QStringLiteral("routing-connection"));
            xml.writeTextElement(QStringLiteral("routing-input"), QString::number(i + 1));
            xml.writeTextElement(QStringLiteral("routing-output"), QString::number(o + 1));
            xml.writeTextElement(QStringLiteral("routing-gain"),
                                 QString::number(crosspoint.gainDb, 'g', 6));
            xml.writeTextElement(QStringLiteral("routing-delay"),
                                 QString::number(crosspoint.delayS, 'g', 6));
            xml.writeTextElement(QStringLiteral("routing-active"), flag(crosspoint.onOffState));
            xml.writeTextElement(QStringLiteral("routing-exclude"),
                                 flag(crosspoint.excludeFromDelay));
            xml.writeEndElement();
        }
    }
}

} // namespace Lzk
