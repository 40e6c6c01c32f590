#include "firmwarerepositoryuniversal.h"

#include "firmwarecrypt.h"

#include <base/device/devicedata.h>
#include <domain/capabilities/deviceconfighelper.h>
#include <domain/core/logging.h>

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <array>

namespace Lzl {

namespace {

using Lzk::DeviceData;
using Lzk::FirmwareVersionNumber;
using Lzk::VendorId;

constexpr std::array<int, 29> VendorsOnVendor1Firmware{5,  6,  7,  8,  10, 11, 12, 13, 14, 15,
                                                       16, 17, 19, 20, 21, 22, 23, 24, 25, 26,
                                                       30, 31, 32, 33, 34, 37, 44, 46, 51};
constexpr int BootloaderVendorMark = -1;

// Anchored at the end so that a copy such as "….plib.bak" is not taken for a library.
const QRegularExpression &presetLibPattern()
{
    static const QRegularExpression pattern(QStringLiteral(R"(\w+\-t(\d+)-v(\d+)\.plib\z)"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

bool hasNegativePart(const FirmwareVersionNumber &version)
{
    for (int i = 0; i < 4; ++i) {
        if (version.part(i) < 0)
            return true;
    }
    return false;
}

// 1 to 254, hexadecimal with or without "0x"; "bl" gives the boot-loader mark; anything else 0.
int parseVendorPart(const QString &text)
{
    if (text == QLatin1String("bl"))
        return BootloaderVendorMark;
    bool ok = false;
    const uint vendor = text.toUInt(&ok, 16);
    return ok && vendor >= 1 && vendor <= 254 ? int(vendor) : 0;
}

} // namespace

FirmwareRepositoryUniversal::FirmwareRepositoryUniversal(const QString &firmwareDirectory,
                                                         const QString &presetLibraryDirectory,
                                                         QObject *parent)
    : QObject(parent)
{
    const QFileInfoList firmwareFiles = Lzk::firmwareDirectoryFiles(firmwareDirectory);
    for (const QFileInfo &file : firmwareFiles)
        addToIndex(file);
    const QFileInfoList libraryFiles = Lzk::firmwareDirectoryFiles(presetLibraryDirectory);
    for (const QFileInfo &file : libraryFiles)
        addToPresetLibIndex(file);
}

void FirmwareRepositoryUniversal::addToIndex(const QFileInfo &file)
{
    const QStringList parts = file.completeBaseName().split(QLatin1Char('-'));
    if (parts.size() < 4 || file.suffix().toLower() != QLatin1String("sfwu")) {
        qCWarning(lcDomainFirmware)
            << "Firmware file" << file.fileName()
            << "misses at least one part of naming scheme "
               "\"<name>-<vendorId>-<variantId>-v<version>.sfwu\". Ignoring.";
        return;
    }

    const qsizetype n = parts.size();
    const QString versionPart = parts.at(n - 1).trimmed();
    const QString idPart = parts.at(n - 2).trimmed();
    const QString vendorPart = parts.at(n - 3).trimmed();

    const int vendor = parseVendorPart(vendorPart);
    const bool bootloader = vendor == BootloaderVendorMark;
    bool idOk = false;
    const int id = idPart.toInt(&idOk, 10);
    const bool hasV
        = versionPart.startsWith(QLatin1Char('v')) || versionPart.startsWith(QLatin1Char('V'));
    const FirmwareVersionNumber version(versionPart.mid(1));

    if (hasNegativePart(version) || !idOk || !hasV || (!bootloader && vendor == 0)) {
        qCWarning(lcDomainFirmware)
            << "Firmware file" << file.fileName()
            << "doesn't obey naming scheme "
               "\"<name>-<vendorId>-<firmwareId>-v<version>.sfwu\". Ignoring.";
        return;
    }

    if (bootloader) {
        qCDebug(lcDomainFirmware) << "Indexing bootloader file" << file.fileName()
                                  << "(Version:" << version.toString() << ", typeId:" << id << ")";
        m_bootloaders.add(id, version, file.absoluteFilePath());
        return;
    }

    const FwId key{VendorId(vendor), id};
    if (const auto stored = m_firmwareVersions.constFind(key);
        stored != m_firmwareVersions.cend()) {
        qCWarning(lcDomainFirmware)
            << "Found surplus firmware file for vendorId=" << vendorPart << ", variantId=" << id
            << "... using the one with highest version number";
        if (*stored > version)
            return;
    }
    qCDebug(lcDomainFirmware) << "Indexing firmware file" << file.fileName()
                              << "(Version:" << version.toString() << ", vendorId:" << vendorPart
                              << ", variantId:" << id << ")";
    m_firmwareFiles.insert(key, file.absoluteFilePath());
    m_firmwareVersions.insert(key, version);
}

void FirmwareRepositoryUniversal::addToPresetLibIndex(const QFileInfo &file)
{
    const QRegularExpressionMatch match = presetLibPattern().match(file.fileName());
    if (!match.hasMatch()) {
        qCWarning(lcDomainFirmware)
            << "PresetLib file" << file.fileName() << "does not match pattern"
            << presetLibPattern().pattern() << ". Ignoring.";
        return;
    }
    // Numbers too large for 32 bits read as 0.
    const int type = int(match.captured(1).toUInt());
    const int version = match.captured(2).toInt();
    qCDebug(lcDomainFirmware) << "Indexing PresetLIb file" << file.fileName()
                              << "version =" << version;
    m_presetLibraries.insert(type, {file.absoluteFilePath(), version});
}

Lzk::FirmwareVersionNumber
FirmwareRepositoryUniversal::versionNumber(const DeviceData &device) const
{
    return m_firmwareVersions.value(fwIdByDeviceData(device));
}

FirmwareRepositoryUniversal::FwId
FirmwareRepositoryUniversal::fwIdByDeviceData(const DeviceData &device)
{
    const int ownVendor = Lzk::toInt(device.vendorId());
    int vendor = ownVendor;
    if (std::find(VendorsOnVendor1Firmware.cbegin(), VendorsOnVendor1Firmware.cend(), ownVendor)
        != VendorsOnVendor1Firmware.cend())
        vendor = 1;
    else if (ownVendor == 47)
        vendor = 18;

    const int variant = device.firmwareVariant();
    int id = 0;
    switch (Lzk::toInt(device.typeId())) {
    case 154:
    case 176:
        id = variant + 200;
        break;
    case 177:
        id = variant + 300;
        break;
    case 273:
        id = variant + 100;
        break;
    default:
        id = variant == 11 ? 9 : variant == 12 ? 10 : variant + 1;
        break;
    }
    return {VendorId(vendor), id};
}

QString FirmwareRepositoryUniversal::filename(const DeviceData &device) const
{
    return m_firmwareFiles.value(fwIdByDeviceData(device));
}

std::optional<int> FirmwareRepositoryUniversal::versionNumberPresetLib(PresetLibraryType type) const
{
    const auto found = m_presetLibraries.constFind(int(type));
    if (found == m_presetLibraries.cend())
        return std::nullopt;
    return found->version;
}

QString FirmwareRepositoryUniversal::filenamePresetLib(PresetLibraryType type) const
{
    return m_presetLibraries.value(int(type)).path;
}

int FirmwareRepositoryUniversal::blDtiByDeviceData(const DeviceData &device)
{
    const Lzk::DeviceTypeId type = device.typeId();
    if (DeviceConfigHelper::isZprHardware(type))
        return 135;
    const int typeId = Lzk::toInt(type);
    return typeId == 176 || typeId == 273 ? 273 : typeId;
}

bool FirmwareRepositoryUniversal::blUpdateRequired(const DeviceData &device,
                                                   const FirmwareVersionNumber &required,
                                                   const FirmwareVersionNumber &current) const
{
    return m_bootloaders.updateRequired(blDtiByDeviceData(device), required, current);
}

QString FirmwareRepositoryUniversal::blFilename(const DeviceData &device,
                                                const FirmwareVersionNumber &version) const
{
    return m_bootloaders.filename(blDtiByDeviceData(device), version);
}

QByteArray FirmwareRepositoryUniversal::decrypt(const QByteArray &container) const
{
    return decryptFirmwareContainer(container);
}

} // namespace Lzl
