#pragma once

#include <base/core/firmwareversionnumber.h>

#include <QFileInfoList>
#include <QMap>
#include <QMultiHash>
#include <QString>

#include <utility>

namespace Lzk {

// Boot-loader containers by type id. Every container stays indexed, several versions per type.
class BootloaderIndex
{
public:
    // Replaces the path of an equal (type id, version).
    void add(int typeId, const FirmwareVersionNumber &version, const QString &absolutePath);

    // True when the first three parts of required and current differ, or when an indexed
    // version matches required in those parts and is newer than current.
    bool updateRequired(int typeId,
                        const FirmwareVersionNumber &required,
                        const FirmwareVersionNumber &current) const;
    // The file of the latest indexed version whose first three parts equal those of version;
    // the fourth part is not compared. A null string when none matches.
    QString filename(int typeId, const FirmwareVersionNumber &version) const;

private:
    QMap<std::pair<int, FirmwareVersionNumber>, QString> m_files;
    // values() of one key come back most recently inserted first.
    QMultiHash<int, FirmwareVersionNumber> m_versions;
};

bool sameFirstThreeParts(const FirmwareVersionNumber &a, const FirmwareVersionNumber &b);

// The visible files of a folder, by name ignoring case. Nothing for a missing folder, nor for
// an empty path (which QDir would take for the working directory).
QFileInfoList firmwareDirectoryFiles(const QString &path);

} // namespace Lzk
