#include "devicetypenames.h"

#include <domain/capabilities/zudamp2s.h>

#include <QHash>

#include <atomic>

namespace Lzl {

namespace {

using NameTable = QHash<Lzk::DeviceTypeId, QString>;

std::atomic<const NameTable *> s_names{nullptr};

// The types the program knows by name so far; the first entry of a type wins.
NameTable buildNames()
{
    NameTable names;
    for (const Config::Zud::Amp2Type &amp : Config::Zud::Amp2s) {
        if (!names.contains(amp.spec.deviceTypeId))
            names.insert(amp.spec.deviceTypeId, QString::fromLatin1(amp.title));
    }
    return names;
}

} // namespace

void initDeviceTypeNames()
{
    static const NameTable names = buildNames();
    s_names.store(&names, std::memory_order_release);
}

QString deviceTypeName(Lzk::DeviceTypeId deviceTypeId)
{
    const NameTable *names = s_names.load(std::memory_order_acquire);
    return names ? names->value(deviceTypeId) : QString();
}

} // namespace Lzl
