#pragma once

#include "deviceerror.h"

#include <QByteArray>
#include <QMetaType>
#include <QString>

#include <memory>

namespace Lzk {

// What the queue, the transports and the requests see of a message of either version.
class AbstractHeader
{
public:
    enum class ProtocolVersion { V1 = 0, V2 = 1 };

    virtual ~AbstractHeader();

    virtual ProtocolVersion protocolVersion() const = 0;
    // The bytes that go on the wire.
    virtual QByteArray data() const = 0;
    virtual bool isFlagSet(int bit) const = 0;
    // A reply after which no further reply to the same command follows.
    virtual bool isFinal() const = 0;
    virtual bool isError() const = 0;
    virtual bool isRequest() const = 0;
    virtual bool isBlockTransfer() const = 0;
    virtual DeviceError deviceError() const = 0;
    virtual quint32 uniqueId() const = 0;
    virtual quint16 seqNo() const = 0;
    virtual quint8 componentId() const = 0;
    virtual int msgType() const = 0;
    virtual QByteArray msgData() const = 0;
    virtual QString toString() const = 0;
};

// Copies of a command share one header, so an action number set later reaches all of them.
using AbstractHeaderPtr = std::shared_ptr<AbstractHeader>;

} // namespace Lzk

Q_DECLARE_METATYPE(Lzk::AbstractHeaderPtr)
