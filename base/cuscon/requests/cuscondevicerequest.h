#pragma once

#include <base/devices/devicerequest.h>

namespace Lzk {

// What the custom-controller requests share: a request that could build no command fails
// instead of waiting forever, and replies are counted against the commands sent.
class CusConDeviceRequest : public DeviceRequest
{
    Q_OBJECT
public:
    explicit CusConDeviceRequest(Device *device);

    void send() override;

protected:
    // Counts the reply and finishes with the last one; the contents are not read.
    void processResponse(const AbstractHeaderPtr &header, const QByteArray &blockData) override;
    // True once every command sent has its reply.
    bool countReply();
    // A version-2 reply; otherwise logs `what` with the version and fails the request.
    bool checkV2Header(const AbstractHeader &header, const char *what);
    // The payload of a reply, in block data or in the message.
    static QByteArray replyData(const AbstractHeader &header, const QByteArray &blockData);

private:
    int m_nReplies = 0;
};

} // namespace Lzk
