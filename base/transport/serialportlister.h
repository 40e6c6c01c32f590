#pragma once

#include <base/protocol/serialportref.h>

#include <QList>

namespace Lzk {

// The serial ports present now, for the device manager's poll. Qt lists no pseudo-terminal,
// so tests announce theirs through a lister of their own.
class AbstractSerialPortLister
{
public:
    virtual ~AbstractSerialPortLister();
    virtual QList<SerialPortRef> availablePorts() const = 0;
};

class SystemSerialPortLister final : public AbstractSerialPortLister
{
public:
    QList<SerialPortRef> availablePorts() const override;
};

} // namespace Lzk
