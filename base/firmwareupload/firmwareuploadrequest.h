#pragma once

#include <base/devices/devicerequest.h>

#include <QByteArray>

namespace Lzk {

// Writes a firmware or boot-loader image into one component, or into each component for 255,
// by block transfer. Version-2 devices only: a device without such commands fails the request.
class FirmwareUploadRequest final : public DeviceRequest
{
    Q_OBJECT
public:
    enum UploadMode { Firmware = 0, Bootloader = 1 };
    Q_ENUM(UploadMode)

    FirmwareUploadRequest(Device *device,
                          UploadMode mode,
                          const QByteArray &image,
                          quint8 component);

    // The whole file as image; a file that does not open gives an empty image.
    static FirmwareUploadRequest *
    fromFnam(Device *device, const QString &path, UploadMode mode, quint8 component);

    void send() override;

    UploadMode mode() const { return m_mode; }
    quint8 component() const { return m_component; }
    const QByteArray &image() const { return m_image; }

protected:
    double totalProgress(double cmdProgress) const override;
    void processResponse(const AbstractHeaderPtr &header, const QByteArray &blockData) override;
    QList<DeviceCommand> buildCommands(const AbstractDeviceCommandFactory *factory) const override;

private:
    UploadMode m_mode = Firmware;
    int m_answered = 0;
    quint8 m_component = 255;
    QByteArray m_image;
};

} // namespace Lzk
