#pragma once

#include <base/core/firmwareversionnumber.h>
#include <base/devices/devicerequest.h>

#include <array>

namespace Lzk {

// The version reply as the requests read it: three little-endian words behind two unread bytes.
struct tFirmwareVersionReply
{
    static constexpr qsizetype byteSize = 70;
    std::array<quint8, 2> head{};
    quint32 firmwareVersion = 0;
    quint32 currentBootloaderVersion = 0;
    quint32 requiredBootloaderVersion = 0;
    std::array<quint8, 56> tail{};

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.head,
           r.firmwareVersion,
           r.currentBootloaderVersion,
           r.requiredBootloaderVersion,
           r.tail);
    }
};

struct FirmwareVersionEntry
{
    quint32 firmwareVersion = 0;
    quint32 currentBootloaderVersion = 0;
    quint32 requiredBootloaderVersion = 0;

    friend bool operator==(const FirmwareVersionEntry &, const FirmwareVersionEntry &) = default;
};

// Asks every component for its firmware, boot-loader and required boot-loader version. Entry i
// is the i-th reply, which callers take as component i's. Version-2 devices only; a device
// without components, or a reply in message version 1, fails it at once.
class FirmwareVersionRequest final : public DeviceRequest
{
    Q_OBJECT
public:
    static constexpr int versionQuery = 1;

    explicit FirmwareVersionRequest(Device *device);

    void send() override;

    int entryCount() const { return int(m_entries.size()); }
    FirmwareVersionNumber firmwareVersion(int i) const;
    FirmwareVersionNumber currentBootloaderVersion(int i) const;
    FirmwareVersionNumber requiredBootloaderVersion(int i) const;

    // A reply's message data as read; short data reads as zeros.
    static FirmwareVersionEntry parseReply(const QByteArray &msgData);

protected:
    void processResponse(const AbstractHeaderPtr &header, const QByteArray &blockData) override;
    QList<DeviceCommand> buildCommands(const AbstractDeviceCommandFactory *factory) const override;

private:
    QList<FirmwareVersionEntry> m_entries;
    int m_answered = 0;
};

} // namespace Lzk
