#pragma once

#include <QByteArray>
#include <QString>

namespace Lzk {

class DeviceData;
class FirmwareVersionNumber;

// What the firmware uploader needs of a firmware index: whether a device's boot loader must be
// updated first, the boot-loader file for that, and the decryption of encrypted containers.
class AbstractBootloaderRepository
{
public:
    virtual bool blUpdateRequired(const DeviceData &device,
                                  const FirmwareVersionNumber &required,
                                  const FirmwareVersionNumber &current) const = 0;
    // Absolute path, or a null string when no boot-loader file fits.
    virtual QString blFilename(const DeviceData &device,
                               const FirmwareVersionNumber &version) const = 0;
    // The plain image of an encrypted container, or an empty byte array.
    virtual QByteArray decrypt(const QByteArray &container) const = 0;

    virtual ~AbstractBootloaderRepository() = default;
};

} // namespace Lzk
