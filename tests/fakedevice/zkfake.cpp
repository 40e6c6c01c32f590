// A fake device as a program of its own, for tests that need it in another process or in
// another network namespace, on UDP or on a terminal. Prints a "ready" line per front once
// it listens.

#include "deviceengine.h"
#include "slipfront.h"
#include "udpfront.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QTextStream>

#include <functional>
#include <memory>
#include <optional>

namespace {

using namespace Lzk::FakeDevice;

struct Settings
{
    std::optional<std::pair<QHostAddress, quint16>> udp;
    QString slip;
    quint32 uniqueId = 0xA1B2C3D4;
    LinkFaults faults;
    quint32 seed = 1;
    QList<std::tuple<QHostAddress, int, int>> slowSubnets;
};

struct Option
{
    const char *name;
    const char *valueName; // null: a flag without value
    const char *help;
    std::function<bool(Settings &, const QString &)> apply;
};

std::optional<std::pair<QHostAddress, quint16>> parseEndpoint(const QString &text)
{
    const int colon = int(text.lastIndexOf(QLatin1Char(':')));
    if (colon <= 0)
        return std::nullopt;
    const QHostAddress address(text.left(colon));
    bool ok = false;
    const uint port = text.mid(colon + 1).toUInt(&ok);
    if (address.isNull() || !ok || port > 0xFFFF)
        return std::nullopt;
    return std::pair{address, quint16(port)};
}

bool parseRate(const QString &text, double &rate)
{
    bool ok = false;
    rate = text.toDouble(&ok);
    return ok && rate >= 0.0 && rate <= 1.0;
}

// Fronts of other transports join this table.
const Option options[] = {
    {"--udp",
     "ADDR:PORT",
     "listen for UDP on this address and port (port 0: any free one)",
     [](Settings &s, const QString &v) { return bool(s.udp = parseEndpoint(v)); }},
    {"--slip",
     "PATH",
     "answer in SLIP frames on the terminal at PATH",
     [](Settings &s, const QString &v) {
         s.slip = v;
         return !v.isEmpty();
     }},
    {"--uid",
     "ID",
     "unique id of the device, decimal or 0x-hexadecimal",
     [](Settings &s, const QString &v) {
         bool ok = false;
         s.uniqueId = v.toUInt(&ok, 0);
         return ok;
     }},
    {"--loss",
     "RATE",
     "drop this share of datagrams in each direction",
     [](Settings &s, const QString &v) { return parseRate(v, s.faults.dropRate); }},
    {"--seed",
     "N",
     "seed of the faults",
     [](Settings &s, const QString &v) {
         bool ok = false;
         s.seed = v.toUInt(&ok, 0);
         return ok;
     }},
    {"--slow-to",
     "SUBNET/PREFIX=MS",
     "answers to senders in the subnet leave MS later",
     [](Settings &s, const QString &v) {
         const auto parts = v.split(QLatin1Char('='));
         if (parts.size() != 2)
             return false;
         const auto subnet = QHostAddress::parseSubnet(parts.at(0));
         bool ok = false;
         const int delayMs = parts.at(1).toInt(&ok);
         if (subnet.first.isNull() || !ok || delayMs < 0)
             return false;
         s.slowSubnets.append({subnet.first, subnet.second, delayMs});
         return true;
     }},
};

void printUsage(QTextStream &out)
{
    out << "usage: zkfake [options]\n";
    for (const Option &option : options) {
        const QString head
            = QString::fromLatin1(option.name)
              + (option.valueName ? QLatin1Char(' ') + QLatin1String(option.valueName) : QString());
        out << "  " << head.leftJustified(28) << option.help << "\n";
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    Settings settings;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--help")) {
            printUsage(out);
            return 0;
        }
        const Option *option = nullptr;
        for (const Option &candidate : options) {
            if (args.at(i) == QLatin1String(candidate.name))
                option = &candidate;
        }
        if (!option) {
            err << "zkfake: unknown option " << args.at(i) << "\n";
            printUsage(err);
            return 2;
        }
        QString value;
        if (option->valueName) {
            if (++i >= args.size()) {
                err << "zkfake: " << option->name << " needs " << option->valueName << "\n";
                return 2;
            }
            value = args.at(i);
        }
        if (!option->apply(settings, value)) {
            err << "zkfake: bad value for " << option->name << ": " << value << "\n";
            return 2;
        }
    }
    if (!settings.udp && settings.slip.isEmpty()) {
        err << "zkfake: nothing to listen on (--udp ADDR:PORT or --slip PATH)\n";
        printUsage(err);
        return 2;
    }

    DeviceEngine engine(settings.uniqueId);
    std::unique_ptr<UdpFront> udp;
    if (settings.udp) {
        udp = std::make_unique<UdpFront>(engine);
        udp->setLinkFaults(settings.faults, settings.seed);
        for (const auto &[subnet, prefix, delayMs] : std::as_const(settings.slowSubnets))
            udp->addSlowSubnet(subnet, prefix, delayMs);
        if (!udp->bind(settings.udp->first, settings.udp->second)) {
            err << "zkfake: cannot listen on " << settings.udp->first.toString() << ":"
                << settings.udp->second << ": " << udp->errorString() << "\n";
            return 1;
        }
        out << "ready udp " << udp->address().toString() << ":" << udp->port() << "\n";
    }
    std::unique_ptr<SlipFront> slip;
    if (!settings.slip.isEmpty()) {
        QString error;
        slip = SlipFront::openPathUP(settings.slip, &engine, &error);
        if (!slip) {
            err << "zkfake: cannot open " << settings.slip << ": " << error << "\n";
            return 1;
        }
        out << "ready slip " << settings.slip << "\n";
    }
    out.flush();
    return app.exec();
}
