#pragma once

#include "deviceengine.h"

namespace Lzk {
class MockDevice;
}

namespace Lzk::FakeDevice {

// Puts a simulated device on the wire: each command the engine has reassembled goes to the
// device's executeCmd, and its answer or refusal goes back as the reply. Data a request gets
// back travels by block transfer.
class MockDeviceResponder final : public AbstractResponder
{
public:
    // Not owned; the device must outlive the responder's use.
    explicit MockDeviceResponder(MockDevice *device);

    Reply reply(const ReceivedCommand &command) override;

private:
    MockDevice *m_device = nullptr;
};

} // namespace Lzk::FakeDevice
