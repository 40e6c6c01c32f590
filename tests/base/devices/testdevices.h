#pragma once

#include <base/devices/device.h>
#include <base/devices/mockdevice.h>
#include <base/protocol/commands/v2devicecommandfactory.h>

#include <QPointer>

#include <functional>
#include <memory>
#include <ostream>
#include <tests/fakedevice/deviceengine.h>
#include <tests/fakedevice/memoryexchanger.h>
#include <vector>

namespace ZkTest {

class UdpRig;

// A device reached through any communicator with version-2 factories, one per member.
class WireDevice final : public Lzk::Device
{
    Q_OBJECT
public:
    WireDevice(Lzk::DeviceCommunicator *communicator,
               const Lzk::ConnectionInfo &peer,
               quint32 uniqueId,
               int nComponents = 1,
               int nMembers = 1);

    Lzk::ConnectionInfo connectionInfo() const override { return m_peer; }
    Lzk::DeviceData deviceData() const override { return m_data; }
    Lzk::DeviceDataExtension deviceDataExtension() const override { return m_extension; }
    QBitArray onlineStatus() const override { return m_online; }
    int nComponents() const override { return m_nComponents; }
    int nMembers() const override { return int(m_factories.size()); }
    QList<const Lzk::AbstractDeviceCommandFactory *> cmdFactories() const override;
    quint32 uniqueId() const override { return m_uniqueId; }
    Lzk::SubmitDeviceDataRequest *submitDeviceDataInternal(const Lzk::DeviceData &data,
                                                           const QByteArray &extension,
                                                           bool extensionOnly,
                                                           quint8 componentId) override;
    Lzk::DeviceCommunicator *communicator() override { return m_communicator.data(); }
    Lzk::tDeviceData patchDeviceDataForMember(const Lzk::tDeviceData &record, int) const override
    {
        return record;
    }

    void setDeviceData(const Lzk::DeviceData &data) { m_data = data; }
    void setExtension(const Lzk::DeviceDataExtension &extension) { m_extension = extension; }
    void setOnlineStatus(const QBitArray &status) { m_online = status; }

private:
    QPointer<Lzk::DeviceCommunicator> m_communicator;
    Lzk::ConnectionInfo m_peer;
    quint32 m_uniqueId = 0;
    int m_nComponents = 1;
    std::vector<std::unique_ptr<Lzk::V2DeviceCommandFactory>> m_factories;
    Lzk::DeviceData m_data;
    Lzk::DeviceDataExtension m_extension;
    QBitArray m_online{1, true};
};

// A mock device whose answers a test scripts; records every command it executed.
class ScriptedMockDevice final : public Lzk::MockDevice
{
    Q_OBJECT
public:
    using Script = std::function<std::pair<Lzk::AbstractHeaderPtr, QByteArray>(
        const Lzk::DeviceCommand &cmd)>;

    explicit ScriptedMockDevice(const Lzk::DeviceData &data = {}, QObject *parent = nullptr);

    Lzk::DeviceData deviceData() const override { return m_data; }
    Lzk::DeviceDataExtension deviceDataExtension() const override { return m_extension; }
    quint32 uniqueId() const override { return 0xC0FFEE; }
    std::pair<Lzk::AbstractHeaderPtr, QByteArray>
    executeCmd(const Lzk::DeviceCommand &cmd) override;

    // Without a script every command gets an empty final reply.
    void setScript(const Script &script) { m_script = script; }
    void setDeviceData(const Lzk::DeviceData &data) { m_data = data; }
    void setExtension(const Lzk::DeviceDataExtension &extension) { m_extension = extension; }
    const QList<Lzk::DeviceCommand> &executed() const { return m_executed; }

    // A final reply to cmd carrying payload.
    std::pair<Lzk::AbstractHeaderPtr, QByteArray> reply(const Lzk::DeviceCommand &cmd,
                                                        const QByteArray &payload = {}) const;

private:
    Script m_script;
    Lzk::DeviceData m_data;
    Lzk::DeviceDataExtension m_extension;
    QList<Lzk::DeviceCommand> m_executed;
};

// The wire between a device object and the fake device; the transport is what varies.
class WireLink
{
public:
    virtual ~WireLink() = default;
    virtual Lzk::DeviceCommunicator *communicator() = 0;
    virtual Lzk::ConnectionInfo peer() const = 0;
    virtual Lzk::FakeDevice::DeviceEngine &engine() = 0;
    // Every version-2 datagram the program sent to the device, in order.
    virtual QList<QByteArray> sentToDevice() const = 0;
    // No command queued or in flight and nothing on the way.
    virtual bool isIdle() = 0;
    // The program's interface that reaches the device; null where the transport has none.
    virtual QHostAddress programAddress() const { return {}; }
    // Waits until idle, then lets ended requests delete themselves.
    void drain(int timeoutMs = 5000);
};

// The in-memory transport with the real version-2 protocol object.
class MemoryWireLink final : public WireLink
{
public:
    explicit MemoryWireLink(quint32 uniqueId);

    Lzk::DeviceCommunicator *communicator() override { return &m_exchanger; }
    Lzk::ConnectionInfo peer() const override { return m_peer; }
    Lzk::FakeDevice::DeviceEngine &engine() override { return m_engine; }
    QList<QByteArray> sentToDevice() const override;
    bool isIdle() override;

private:
    Lzk::ConnectionInfo m_peer;
    Lzk::FakeDevice::MemoryExchanger m_exchanger;
    Lzk::FakeDevice::DeviceEngine m_engine;
};

// The UDP exchanger on loopback and the fake device on its own UDP socket.
class UdpWireLink final : public WireLink
{
public:
    explicit UdpWireLink(quint32 uniqueId);
    ~UdpWireLink() override;

    Lzk::DeviceCommunicator *communicator() override;
    Lzk::ConnectionInfo peer() const override;
    Lzk::FakeDevice::DeviceEngine &engine() override;
    QList<QByteArray> sentToDevice() const override;
    bool isIdle() override;
    QHostAddress programAddress() const override;

private:
    std::unique_ptr<UdpRig> m_rig;
};

struct WireLinkKind
{
    const char *name;
    std::function<std::unique_ptr<WireLink>(quint32 uniqueId)> make;
};

inline void PrintTo(const WireLinkKind &kind, std::ostream *os)
{
    *os << kind.name;
}

// The transports the wire tests run over.
std::vector<WireLinkKind> wireLinkKinds();

// A 68-byte record with a terminated name.
Lzk::tDeviceData makeRecord(const QString &name, quint16 deviceType = 176);

} // namespace ZkTest
