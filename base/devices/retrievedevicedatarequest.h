#pragma once

#include <base/device/devicedata.h>
#include <base/device/devicedataextension.h>
#include <base/requests/basicrequest.h>

namespace Lzk {

class AbstractDeviceCommandFactory;
class Device;

// Reads the device data record of every component and, over message version 2, the extension
// block behind each. Replies from another unique id than the first fail it: two devices answer
// under one address.
class RetrieveDeviceDataRequest : public BasicRequest
{
    Q_OBJECT
public:
    static constexpr qsizetype v2HeadSize = 2; // status flags in front of the record

    explicit RetrieveDeviceDataRequest(Device *device);
    // For a device without object yet: the unique id is taken from the first reply.
    RetrieveDeviceDataRequest(const AbstractDeviceCommandFactory *factory,
                              DeviceCommunicator *communicator);

    void send() override;

    DeviceData deviceData() const { return DeviceData(m_records); }
    quint32 uniqueId() const { return m_uniqueId; }
    DeviceDataExtension extension() const { return DeviceDataExtension(m_extensions); }
    QHostAddress hostAddress() const;

protected:
    void processResponse(const AbstractHeaderPtr &header, const QByteArray &blockData) override;

private:
    const AbstractDeviceCommandFactory *m_factory = nullptr;
    QList<tDeviceData> m_records;
    QList<QByteArray> m_extensions;
    int m_nExpected = 0;
    int m_nReceived = 0;
    quint32 m_uniqueId = 0;
};

} // namespace Lzk
