#include "firmwarerepository.h"

#include <base/core/logging.h>
#include <base/device/devicedata.h>

#include <QFileInfo>

namespace Lzk {

namespace {

int deviceTypeIdOf(const DeviceData &device)
{
    return toInt(device.typeId());
}

} // namespace

FirmwareRepository::FirmwareRepository(const QString &directory, bool acceptFwu, QObject *parent)
    : QObject(parent)
    , m_typeIdOf(&deviceTypeIdOf)
{
    const QFileInfoList files = firmwareDirectoryFiles(directory);
    for (const QFileInfo &file : files)
        addToIndex(file, acceptFwu);
}

void FirmwareRepository::setTypeIdFunction(TypeIdFunction function)
{
    m_typeIdOf = function ? std::move(function) : TypeIdFunction(&deviceTypeIdOf);
}

void FirmwareRepository::addToIndex(const QFileInfo &file, bool acceptFwu)
{
    const QString suffix = file.suffix();
    const QStringList parts = file.completeBaseName().split(QLatin1Char('-'));
    const bool suffixOk
        = suffix == QLatin1String("sfwu") || (acceptFwu && suffix == QLatin1String("fwu"));
    if (parts.size() < 3 || !suffixOk) {
        qCCritical(lcFirmware)
            << "Firmware file" << file.fileName()
            << "misses at least one part of naming scheme \"<name>-<typeId>-<version>.sfwu\". "
               "Ignoring.";
        return;
    }

    const FirmwareVersionNumber version(parts.at(parts.size() - 1).trimmed());
    QString typePart = parts.at(parts.size() - 2).trimmed();
    const bool bootloader = typePart.endsWith(QLatin1String("bl"));
    if (bootloader)
        typePart.chop(2);
    bool typeOk = false;
    const int typeId = typePart.toInt(&typeOk, 10);
    const bool versionOk = version.part(0) >= 0 && version.part(1) >= 0 && version.part(2) >= 0
                           && version.part(3) >= 0;
    if (!typeOk || !versionOk) {
        qCCritical(lcFirmware)
            << "Firmware file" << file.fileName()
            << "doesn't obey naming scheme \"<name>-<typeId>-<version>.sfwu\". Ignoring.";
        return;
    }

    if (bootloader) {
        qCDebug(lcFirmware) << "Indexing bootloader file" << file.fileName()
                            << "(Version:" << version.toString() << ", typeId:" << typeId << ")";
        m_bootloaders.add(typeId, version, file.absoluteFilePath());
        return;
    }

    if (const auto stored = m_firmware.constFind(typeId); stored != m_firmware.cend()) {
        qCWarning(lcFirmware) << "Found surplus firmware file for typeId" << typeId
                              << "... using the one with highest version number";
        if (stored->version > version)
            return;
    }
    qCDebug(lcFirmware) << "Indexing firmware file" << file.fileName()
                        << "(Version:" << version.toString() << ", typeId:" << typeId << ")";
    m_firmware.insert(typeId, {file.absoluteFilePath(), version});
}

FirmwareVersionNumber FirmwareRepository::versionNumber(const DeviceData &device) const
{
    return m_firmware.value(m_typeIdOf(device)).version;
}

QString FirmwareRepository::filename(const DeviceData &device) const
{
    return m_firmware.value(m_typeIdOf(device)).path;
}

bool FirmwareRepository::blUpdateRequired(const DeviceData &device,
                                          const FirmwareVersionNumber &required,
                                          const FirmwareVersionNumber &current) const
{
    return m_bootloaders.updateRequired(m_typeIdOf(device), required, current);
}

QString FirmwareRepository::blFilename(const DeviceData &device,
                                       const FirmwareVersionNumber &version) const
{
    return m_bootloaders.filename(m_typeIdOf(device), version);
}

QByteArray FirmwareRepository::decrypt(const QByteArray &) const
{
    return {};
}

} // namespace Lzk
