#pragma once

#include <QNetworkInterface>
#include <QString>

// The program searches every broadcast-capable interface for devices. Tests that start it
// run in a namespace with only loopback (ctest runs them through tests/netns/zk-isolated.sh);
// anywhere else they skip rather than send discovery pings beyond this machine.
inline QString whyNotIsolated()
{
    const auto wanted = QNetworkInterface::IsUp | QNetworkInterface::CanBroadcast;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &itf : interfaces) {
        if ((itf.flags() & wanted) == wanted && !itf.addressEntries().isEmpty())
            return QStringLiteral("interface %1 reaches beyond this machine; run through ctest, "
                                  "which isolates the program")
                .arg(itf.name());
    }
    return {};
}

#define ZK_SKIP_UNLESS_ISOLATED()                                                                  \
    do {                                                                                           \
        const QString why = whyNotIsolated();                                                      \
        if (!why.isEmpty())                                                                        \
            GTEST_SKIP() << why.toStdString();                                                     \
    } while (false)
