#pragma once

#include <base/protocol/commands/livecommands.h>

namespace Lzk {

class Device;
class SimpleCommandRequest;

// A request, not yet sent, that carries the whole group as one version-2 live message and ends
// with the device's acknowledgement. A group that cannot be sent (version-1 device, more than
// one datagram) fails the request once it is sent.
SimpleCommandRequest *buildV2LiveRequest(Device *device, const LiveCmdGroup &group);

} // namespace Lzk
