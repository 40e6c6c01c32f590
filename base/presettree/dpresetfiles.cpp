// The preset XML file operations of DPreset.
#include "dpreset.h"
#include "presetxmlreader.h"
#include "presetxmlwriter.h"

#include <base/core/exception.h>

#include <QFile>

namespace Lzk {

DPreset::DPreset(const PresetDescription *description, const QString &fileName, QObject *parent)
    : DPreset(description, parent)
{
    loadFile(fileName);
}

void DPreset::loadFile(const QString &fileName)
{
    QFile file(fileName);
    PresetXmlReader reader(&file);
    if (!reader.readPreset(this))
        throw PresetLoadFailed(fileName);
}

void DPreset::readDataFromBuffer(QIODevice *device)
{
    PresetXmlReader reader(device);
    if (!reader.readPreset(this))
        throw PresetLoadFailed(QStringLiteral("<< attempt to copy from buffer >>"));
}

void DPreset::saveFile(const QString &fileName) const
{
    if (!PresetXmlWriter(this).writeFile(fileName, nullptr))
        throw PresetSaveFailed(fileName);
}

} // namespace Lzk
