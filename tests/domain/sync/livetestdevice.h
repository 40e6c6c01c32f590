#pragma once

#include <base/devices/mockdevice.h>
#include <base/protocol/commands/livecommands.h>

#include <QList>

#include <memory>

namespace Lzk {
class DPreset;
}

namespace ZkTest {

// A device answered inside the program that keeps its own running preset and applies the live
// messages it receives to it, so that a test can compare it with the program's working preset.
class LiveTestDevice final : public Lzk::MockDevice
{
    Q_OBJECT
public:
    // Starts with a copy of `preset`; the type id decides what the device takes live.
    LiveTestDevice(const Lzk::DPreset &preset, quint16 deviceTypeId, QObject *parent = nullptr);
    ~LiveTestDevice() override;

    Lzk::DeviceData deviceData() const override { return m_data; }
    Lzk::DeviceDataExtension deviceDataExtension() const override { return {}; }
    quint32 uniqueId() const override { return 0x11FE; }
    std::pair<Lzk::AbstractHeaderPtr, QByteArray>
    executeCmd(const Lzk::DeviceCommand &cmd) override;

    const Lzk::DPreset &runningPreset() const { return *m_running; }
    // Every live group received, in order.
    const QList<Lzk::LiveCmdGroup> &received() const { return m_received; }
    QList<int> receivedSizes() const;
    // An edit made at the device: applied to its own preset, returned as its notification.
    Lzk::LiveCmdGroup editOnDevice(const Lzk::LiveCmdGroup &group);
    // Commands for items its copy lacks (a user preset has no output delay, the device has)
    // are skipped instead of refused.
    void setLenient(bool lenient) { m_lenient = lenient; }
    // Live messages are refused with a device error while set.
    void setRefuseLive(bool refuse) { m_refuseLive = refuse; }

private:
    void apply(const Lzk::LiveCmdGroup &group);

    std::unique_ptr<Lzk::DPreset> m_running;
    Lzk::DeviceData m_data;
    QList<Lzk::LiveCmdGroup> m_received;
    bool m_refuseLive = false;
    bool m_lenient = false;
};

} // namespace ZkTest
