#pragma once

#include <base/core/firmwareversionnumber.h>
#include <base/device/deviceids.h>
#include <base/firmware/abstractbootloaderrepository.h>
#include <base/firmware/bootloaderindex.h>
#include <domain/capabilities/presetlibrarytype.h>

#include <QMap>
#include <QObject>

#include <compare>
#include <optional>

class QFileInfo;

namespace Lzl {

// Read-only index of the firmware containers, boot-loader containers and preset libraries that
// come with the program, built once from two folders:
//   firmware:         "<name>-<vendorId>-<variantId>-v<version>.sfwu"; boot loaders have "bl"
//                     for the vendor and their boot-loader type id for the variant;
//   preset libraries: "…<word>-t<type>-v<version>.plib".
class FirmwareRepositoryUniversal final : public QObject, public Lzk::AbstractBootloaderRepository
{
public:
    // Which firmware container a device runs.
    struct FwId
    {
        Lzk::VendorId vendorId{0};
        int variantId = 0;

        friend auto operator<=>(const FwId &, const FwId &) = default;
    };

    FirmwareRepositoryUniversal(const QString &firmwareDirectory,
                                const QString &presetLibraryDirectory,
                                QObject *parent = nullptr);

    // The invalid version (all parts -1) when no container is indexed for the device.
    Lzk::FirmwareVersionNumber versionNumber(const Lzk::DeviceData &device) const;
    static FwId fwIdByDeviceData(const Lzk::DeviceData &device);
    // Absolute path, or a null string.
    QString filename(const Lzk::DeviceData &device) const;

    std::optional<int> versionNumberPresetLib(PresetLibraryType type) const;
    QString filenamePresetLib(PresetLibraryType type) const;

    static int blDtiByDeviceData(const Lzk::DeviceData &device);
    bool blUpdateRequired(const Lzk::DeviceData &device,
                          const Lzk::FirmwareVersionNumber &required,
                          const Lzk::FirmwareVersionNumber &current) const override;
    QString blFilename(const Lzk::DeviceData &device,
                       const Lzk::FirmwareVersionNumber &version) const override;
    QByteArray decrypt(const QByteArray &container) const override;

    // No firmware container indexed; boot loaders and preset libraries do not count.
    bool empty() const { return m_firmwareFiles.isEmpty(); }

private:
    struct PresetLibrary
    {
        QString path;
        int version = 0;
    };

    void addToIndex(const QFileInfo &file);
    void addToPresetLibIndex(const QFileInfo &file);

    QMap<FwId, QString> m_firmwareFiles;
    QMap<FwId, Lzk::FirmwareVersionNumber> m_firmwareVersions;
    Lzk::BootloaderIndex m_bootloaders;
    QMap<int, PresetLibrary> m_presetLibraries;
};

} // namespace Lzl
