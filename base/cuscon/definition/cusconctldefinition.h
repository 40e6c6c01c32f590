#pragma once

#include <base/binary/cuscon/cusconeqvalue.h>
#include <base/cuscon/cusconvalue.h>
#include <base/presettree/tiaddr.h>

#include <QString>

#include <string>
#include <vector>

namespace Lzk {

class Device;

// A control's link to one preset item of one device. The address starts with the level
// "device"; at most three levels follow it on the wire.
struct CusConConnection
{
    quint32 deviceUniqueId = 0;
    TIAddr address;

    friend bool operator==(const CusConConnection &, const CusConConnection &) = default;
    friend bool operator<(const CusConConnection &a, const CusConConnection &b)
    {
        if (a.deviceUniqueId != b.deviceUniqueId)
            return a.deviceUniqueId < b.deviceUniqueId;
        return a.address < b.address;
    }
};

// One control of a custom controller.
struct CusConCtlDefinition
{
    std::string name; // Latin-1; a device keeps 24 bytes
    CusConCtlType type = CusConCtlType::NOTSET;
    std::vector<CusConConnection> connections;
    CusConEqValue defaultValueEq; // EqParametric only

    QString qtName() const { return QString::fromLatin1(name); }
    int nConnectionsTo(const Device &device, const TIAddr &address) const;
};

} // namespace Lzk
