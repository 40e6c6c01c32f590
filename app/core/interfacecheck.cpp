#include "interfacecheck.h"

#include <QHostAddress>
#include <QNetworkInterface>

namespace Zks {

bool isItfIpAvailable(const QHostAddress &address)
{
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &itf : interfaces) {
        const auto flags = itf.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning)
            || !flags.testFlag(QNetworkInterface::CanBroadcast))
            continue;
        const QList<QNetworkAddressEntry> entries = itf.addressEntries();
        for (const QNetworkAddressEntry &entry : entries) {
            if (entry.ip() == address)
                return true;
        }
    }
    return false;
}

} // namespace Zks
