#pragma once

#include "tiaddr.h"

#include <base/device/devicespecmini.h>

#include <QObject>
#include <QVariant>

namespace Lzk {

// Read-only source of a preset's "context" values (device identity, available inputs and
// the like), which are not stored in the preset tree. Shared between a preset and its clones.
class PresetContext : public QObject
{
    Q_OBJECT
public:
    explicit PresetContext(QObject *parent = nullptr);

    virtual QVariant readValue(const TIAddr &address) const = 0;
    virtual bool hasAddress(const TIAddr &address) const = 0;
    // The undefined identity unless a subclass knows the device.
    virtual DeviceSpecMini deviceSpecMini() const;

signals:
    void valueChanged(Lzk::TIAddr addr);
};

} // namespace Lzk
