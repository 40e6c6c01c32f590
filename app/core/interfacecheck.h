#pragma once

class QHostAddress;

namespace Zks {

// True when an interface that is up, running and can broadcast carries the address.
bool isItfIpAvailable(const QHostAddress &address);

} // namespace Zks
