#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;
class QXmlStreamWriter;

namespace Lzk {

class DPreset;
class TreeItem;

// Writes a preset, or one item of it, as preset XML in the fixed indented layout that stored
// presets are compared by.
class PresetXmlWriter final
{
public:
    explicit PresetXmlWriter(const DPreset *preset);

    // The device must be open for writing; it is left open.
    void write(QIODevice *device);
    // Opens the device read-write, writes the subtree document and closes it.
    void writeSubTree(QIODevice *device, const TreeItem *item);
    // The whole preset when item is null. Goes through a temporary file, so a failed write
    // leaves an existing file as it was; returns false after a debug message.
    [[nodiscard]] bool writeFile(const QString &fileName, const TreeItem *item);

    static QByteArray presetToXml(const DPreset *preset);

private:
    QByteArray subTreeToXml(const TreeItem *item);
    void writeSubItems(QXmlStreamWriter &xml, const TreeItem *item);
    static void writeValueText(QXmlStreamWriter &xml, const QString &value);
    void writeRoutingMatrix(QXmlStreamWriter &xml) const;

    const DPreset *m_preset;
    int m_depth = 0;
};

} // namespace Lzk
