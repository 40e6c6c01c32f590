#pragma once

#include <base/device/devicedata.h>
#include <base/device/tdevicedata.h>
#include <base/requests/basicrequest.h>

#include <QPointer>

namespace Lzk {

class AbstractDeviceCommandFactory;
class Device;
class RetrieveDeviceDataRequest;

// Writes a device data record and extension block, or the extension block alone, to one
// component or to all (255) of every member of a device.
class SubmitDeviceDataRequest : public BasicRequest
{
    Q_OBJECT
public:
    SubmitDeviceDataRequest(Device *device,
                            const tDeviceData &record,
                            const QByteArray &extension,
                            quint8 componentId);
    SubmitDeviceDataRequest(Device *device, const QByteArray &extension, quint8 componentId);
    // The first record and the block, or the block alone; not yet sent.
    static SubmitDeviceDataRequest *create(Device *device,
                                           const DeviceData &data,
                                           const QByteArray &extension,
                                           bool extensionOnly,
                                           quint8 componentId);

    void send() override;
    QList<DeviceCommand> buildCommands(const AbstractDeviceCommandFactory *factory,
                                       int member) const;

    // The read that a device starts when this write ends; never read by the request itself.
    QPointer<RetrieveDeviceDataRequest> followUpReloadRequest;

protected:
    void processResponse(const AbstractHeaderPtr &header, const QByteArray &blockData) override;

private:
    QPointer<Device> m_device;
    tDeviceData m_record;
    QByteArray m_extension;
    bool m_extensionOnly = false;
    quint8 m_componentId = 0;
    int m_nSent = 0;
    int m_nAnswered = 0;
};

} // namespace Lzk
