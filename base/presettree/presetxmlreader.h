#pragma once

#include <QList>
#include <QXmlStreamReader>

#include <memory>

class QIODevice;
class QObject;
class QString;

namespace Lzk {

class AbstractPresetDescriptionRepo;
class DPreset;
class PresetDescription;
class TreeItem;

// Reads one preset XML document. Failures are reported as a failed read with a warning,
// never half-applied: the preset stays as it was unless the whole tree was read.
class PresetXmlReader final
{
public:
    // Type ids that say what went wrong before the document's own id was read.
    static constexpr int DeviceNotOpened = -3;
    static constexpr int NoOpeningElement = -2;
    static constexpr int NoPresetTypeId = -1;

    // Opens the device read-only unless it is open for reading already, and reads up to and
    // including the opening element.
    explicit PresetXmlReader(QIODevice *device);
    ~PresetXmlReader();
    PresetXmlReader(const PresetXmlReader &) = delete;
    PresetXmlReader &operator=(const PresetXmlReader &) = delete;

    // Replaces the preset's device item, type id and crosspoints; the preset's description
    // interprets the document.
    [[nodiscard]] bool readPreset(DPreset *preset);
    int presetTypeId() const { return m_presetTypeId; }

    // Null when the document cannot be read or its type has no description.
    static std::unique_ptr<DPreset> buildPresetUP(QIODevice *device,
                                                  const AbstractPresetDescriptionRepo *repo);
    static std::unique_ptr<DPreset> buildPresetUP(const QString &fileName,
                                                  const AbstractPresetDescriptionRepo *repo);
    static DPreset *
    buildPreset(QIODevice *device, const AbstractPresetDescriptionRepo *repo, QObject *parent);
    static DPreset *buildPreset(const QString &fileName,
                                const AbstractPresetDescriptionRepo *repo,
                                QObject *parent);

private:
    struct RoutingConnection
    {
        int input = -1; // numbered from 1
        int output = -1;
        bool on = false;
        bool excludeFromDelay = false;
        double gainDb = 0.0;
        double delayS = 0.0;
    };

    void readOpeningTag(QIODevice *device);
    std::unique_ptr<TreeItem> readTree(const PresetDescription *description);
    std::unique_ptr<TreeItem> read(const PresetDescription *description);
    void parseChildren(TreeItem *item, const PresetDescription *description);
    void readSubItems(TreeItem *item,
                      const PresetDescription *description,
                      const QString &name,
                      int index);
    void readData(TreeItem *item);
    void readRoutingConnection();

    QXmlStreamReader m_xml;
    int m_presetTypeId = DeviceNotOpened;
    QList<RoutingConnection> m_routingConnections;
};

} // namespace Lzk
