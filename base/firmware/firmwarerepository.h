#pragma once

#include "abstractbootloaderrepository.h"
#include "bootloaderindex.h"

#include <base/core/firmwareversionnumber.h>

#include <QMap>
#include <QObject>

#include <functional>

class QFileInfo;

namespace Lzk {

// Older firmware index keyed by device type id alone, for files named
// "<name>-<typeId>-<version>.sfwu"; a type id ending in "bl" marks a boot-loader container.
// It knows no encrypted containers.
class FirmwareRepository final : public QObject, public AbstractBootloaderRepository
{
public:
    using TypeIdFunction = std::function<int(const DeviceData &)>;

    // acceptFwu also admits the suffix "fwu".
    FirmwareRepository(const QString &directory, bool acceptFwu, QObject *parent = nullptr);

    // Which type id a device looks up; by default its device type id.
    void setTypeIdFunction(TypeIdFunction function);

    // The invalid version (all parts -1) when nothing is indexed for the device.
    FirmwareVersionNumber versionNumber(const DeviceData &device) const;
    // Absolute path, or a null string.
    QString filename(const DeviceData &device) const;

    bool blUpdateRequired(const DeviceData &device,
                          const FirmwareVersionNumber &required,
                          const FirmwareVersionNumber &current) const override;
    QString blFilename(const DeviceData &device,
                       const FirmwareVersionNumber &version) const override;
    // Always empty.
    QByteArray decrypt(const QByteArray &container) const override;

private:
    struct Entry
    {
        QString path;
        FirmwareVersionNumber version;
    };

    void addToIndex(const QFileInfo &file, bool acceptFwu);

    TypeIdFunction m_typeIdOf;
    QMap<int, Entry> m_firmware;
    BootloaderIndex m_bootloaders;
};

} // namespace Lzk
