#pragma once

#include <base/cuscon/definition/cuscondefinitionrecords.h>
#include <base/devices/mockdevice.h>
#include <base/protocol/commands/v2devicecommandfactory.h>

#include <QList>
#include <QMap>

#include <functional>
#include <memory>
#include <optional>

namespace Lzk {
class BinaryConverter;
}

namespace ZkTest {

// A mock device that keeps custom controllers as a device does: identity, display name,
// definition data and values per controller id. Each component answers the list command.
// A script may take over any command first.
class CusConTestDevice final : public Lzk::MockDevice
{
    Q_OBJECT
public:
    using Reply = std::pair<Lzk::AbstractHeaderPtr, QByteArray>;
    using Script = std::function<std::optional<Reply>(const Lzk::DeviceCommand &cmd)>;

    struct Stored
    {
        Lzk::tCusConInfoWithName info;
        QByteArray definition;
        QByteArray values;
        Lzk::tCusConInfo valuesInfo; // as the last value submission carried it
    };

    CusConTestDevice(quint32 uniqueId, Lzk::BinaryConverter *converter, int nComponents = 1);

    Lzk::DeviceData deviceData() const override { return m_data; }
    Lzk::DeviceDataExtension deviceDataExtension() const override { return {}; }
    quint32 uniqueId() const override { return m_uniqueId; }
    int nComponents() const override { return m_nComponents; }
    QList<const Lzk::AbstractDeviceCommandFactory *> cmdFactories() const override;
    Reply executeCmd(const Lzk::DeviceCommand &cmd) override;

    void setScript(const Script &script) { m_script = script; }
    // Definition data as a device would hold it, stored under the id in `info`.
    void store(const Lzk::tCusConInfoWithName &info,
               const QByteArray &definition,
               const QByteArray &values = {});
    std::optional<Stored> stored(const QByteArray &id) const;
    const QList<Lzk::DeviceCommand> &executed() const { return m_executed; }

    // A final version-2 reply to cmd carrying payload.
    Reply reply(const Lzk::DeviceCommand &cmd, const QByteArray &payload = {}) const;

private:
    quint32 m_uniqueId = 0;
    int m_nComponents = 1;
    std::unique_ptr<Lzk::V2DeviceCommandFactory> m_factory;
    Lzk::DeviceData m_data;
    Script m_script;
    QMap<QByteArray, Stored> m_controllers;
    QList<Lzk::DeviceCommand> m_executed;
};

} // namespace ZkTest
