#pragma once

#include "device.h"

#include <base/protocol/abstractheader.h>
#include <base/protocol/devicecommand.h>
#include <base/protocol/deviceerror.h>

#include <exception>
#include <memory>

namespace Lzk {

class DeviceConfigRepo;
class MockCommunicator;
class V2DeviceCommandFactory;

// Thrown by a simulated device to answer a command with a device error.
class MockDeviceError : public std::exception
{
public:
    explicit MockDeviceError(const DeviceError &error)
        : m_error(error)
        , m_text(error.toString().toLatin1())
    {}
    explicit MockDeviceError(DeviceError::ErrCode code)
        : MockDeviceError(DeviceError(code))
    {}
    const char *what() const noexcept override { return m_text.constData(); }
    DeviceError error() const { return m_error; }

private:
    DeviceError m_error;
    QByteArray m_text;
};

// A device answered inside the program. Simulated families implement executeCmd and keep their
// own device data.
class MockDevice : public Device
{
    Q_OBJECT
public:
    MockDevice(const DeviceConfigRepo *repo, const DeviceData &data, QObject *parent = nullptr);
    ~MockDevice() override;

    ConnectionInfo connectionInfo() const override { return {}; }
    QBitArray onlineStatus() const override { return QBitArray(1, m_online); }
    int nComponents() const override { return 1; }
    int nMembers() const override { return 1; }
    QList<const AbstractDeviceCommandFactory *> cmdFactories() const override;
    SubmitDeviceDataRequest *submitDeviceDataInternal(const DeviceData &data,
                                                      const QByteArray &extension,
                                                      bool extensionOnly,
                                                      quint8 componentId) override;
    DeviceCommunicator *communicator() override;
    tDeviceData patchDeviceDataForMember(const tDeviceData &record, int) const override
    {
        return record;
    }

    void setOnline(bool online);
    void setAnswerDelay(int delayMs);
    // A simulated recall changed the active preset; nothing without a syncer.
    void setActivePreset(const PresetInfoList::Index &index,
                         const PresetInfoList::Index &baseIndex,
                         bool dirty);

    // The reply header and block data; throws MockDeviceError for a device error, or any
    // Lzk::Exception for INTERNAL.
    virtual std::pair<AbstractHeaderPtr, QByteArray> executeCmd(const DeviceCommand &cmd) = 0;

private:
    MockCommunicator *m_communicator = nullptr; // child
    std::unique_ptr<V2DeviceCommandFactory> m_factory;
    bool m_online = true;
};

} // namespace Lzk
