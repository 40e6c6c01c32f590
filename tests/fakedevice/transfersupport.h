#pragma once

#include "memoryexchanger.h"

#include <base/protocol/abstractheader.h>
#include <base/protocol/devicecommand.h>

namespace Lzk::FakeDevice {

// Makes the protocol object of the given message version for every peer.
MemoryExchanger::ProtocolFactory protocolFactoryFor(AbstractHeader::ProtocolVersion version);

// A preset command that moves `data` by block transfer: sent to the device, or asked for (the
// data then stay with the device). Version 1 ignores the sequence number; its counter numbers.
DeviceCommand transferCommand(const ConnectionInfo &peer,
                              AbstractHeader::ProtocolVersion version,
                              bool toDevice,
                              const QByteArray &data,
                              quint16 seqNo);

// Seeded bytes to transfer, and the digest that says they arrived whole.
QByteArray randomData(qsizetype size, quint32 seed);
QByteArray sha256Hex(const QByteArray &data);

} // namespace Lzk::FakeDevice
