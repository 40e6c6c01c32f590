#pragma once

#include <QString>

#include <map>
#include <memory>

class QIODevice;

namespace Lzk {

class PresetDescription;

// Reads configuration definition files (.zkx) into preset descriptions. Base files are kept
// here by their configuration name, so that concrete files can inherit from them; they go
// with the reader, while the item descriptions they shared live on in the inheriting ones.
// Every error is a PresetDescriptionError; the description keeps what was read before it.
class PresetDescriptionXmlReader final
{
public:
    // Registers "FloatVector" as the name of QList<float>.
    PresetDescriptionXmlReader();
    ~PresetDescriptionXmlReader();
    PresetDescriptionXmlReader(const PresetDescriptionXmlReader &) = delete;
    PresetDescriptionXmlReader &operator=(const PresetDescriptionXmlReader &) = delete;

    // A second base of the same name is dropped; the first stays.
    void addBaseFile(const QString &path);
    void readDescription(const QString &path, PresetDescription *description) const;
    void read(QIODevice *device, PresetDescription *description) const;

private:
    std::map<QString, std::unique_ptr<PresetDescription>> m_bases;
};

} // namespace Lzk
