#include "firmwareuploadrequest.h"

#include <base/core/logging.h>
#include <base/protocol/commands/abstractdevicecommandfactory.h>

#include <QFile>
#include <QTimer>

namespace Lzk {

FirmwareUploadRequest::FirmwareUploadRequest(Device *device,
                                             UploadMode mode,
                                             const QByteArray &image,
                                             quint8 component)
    : DeviceRequest(device)
    , m_mode(mode)
    , m_component(component)
    , m_image(image)
{}

FirmwareUploadRequest *FirmwareUploadRequest::fromFnam(Device *device,
                                                       const QString &path,
                                                       UploadMode mode,
                                                       quint8 component)
{
    QFile file(path);
    QByteArray image;
    if (file.open(QIODevice::ReadOnly))
        image = file.readAll();
    else
        qCWarning(lcFirmware).noquote() << "Cannot open image" << path << ":" << file.errorString();
    return new FirmwareUploadRequest(device, mode, image, component);
}

void FirmwareUploadRequest::send()
{
    DeviceRequest::send();
    if (nCmdsSent() > 0)
        return;
    // A version-1 factory builds nothing; the caller connects after send() returns.
    QTimer::singleShot(0, this, [this] {
        qCWarning(lcFirmware) << "Firmware upload request without commands.";
        fail(ErrorProcessing);
    });
}

double FirmwareUploadRequest::totalProgress(double cmdProgress) const
{
    const int n = nCmdsSent();
    return n > 0 ? (cmdProgress + m_answered) / n : cmdProgress;
}

void FirmwareUploadRequest::processResponse(const AbstractHeaderPtr &, const QByteArray &)
{
    ++m_answered;
    if (m_answered == nCmdsSent())
        finish();
}

QList<DeviceCommand>
FirmwareUploadRequest::buildCommands(const AbstractDeviceCommandFactory *factory) const
{
    return factory->uploadFirmwareCmds(m_image, m_mode == Bootloader, m_component);
}

} // namespace Lzk
