#include "bootloaderindex.h"

#include <QDir>

#include <algorithm>

namespace Lzk {

void BootloaderIndex::add(int typeId,
                          const FirmwareVersionNumber &version,
                          const QString &absolutePath)
{
    m_files.insert({typeId, version}, absolutePath);
    m_versions.insert(typeId, version);
}

bool BootloaderIndex::updateRequired(int typeId,
                                     const FirmwareVersionNumber &required,
                                     const FirmwareVersionNumber &current) const
{
    if (!sameFirstThreeParts(required, current))
        return true;
    const QList<FirmwareVersionNumber> versions = m_versions.values(typeId);
    return std::any_of(versions.cbegin(), versions.cend(), [&](const FirmwareVersionNumber &v) {
        return sameFirstThreeParts(v, required) && v > current;
    });
}

QString BootloaderIndex::filename(int typeId, const FirmwareVersionNumber &version) const
{
    const QList<FirmwareVersionNumber> versions = m_versions.values(typeId);
    for (const FirmwareVersionNumber &indexed : versions) {
        if (sameFirstThreeParts(indexed, version))
            return m_files.value({typeId, indexed});
    }
    return {};
}

bool sameFirstThreeParts(const FirmwareVersionNumber &a, const FirmwareVersionNumber &b)
{
    return a.part(0) == b.part(0) && a.part(1) == b.part(1) && a.part(2) == b.part(2);
}

QFileInfoList firmwareDirectoryFiles(const QString &path)
{
    if (path.isEmpty())
        return {};
    return QDir(path).entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
}

} // namespace Lzk
