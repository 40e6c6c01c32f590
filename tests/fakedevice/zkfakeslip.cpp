#include "deviceengine.h"
#include "slipfront.h"

#include <QCoreApplication>

#include <cstdio>

// zkfake_slip PATH [UNIQUE_ID]: a version-2 device answering on the terminal at PATH.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: zkfake_slip PATH [UNIQUE_ID]\n");
        return 2;
    }
    quint32 uniqueId = 0x5117;
    if (args.size() > 2) {
        bool ok = false;
        uniqueId = args.at(2).toUInt(&ok, 0);
        if (!ok) {
            std::fprintf(stderr, "zkfake_slip: bad unique id %s\n", qPrintable(args.at(2)));
            return 2;
        }
    }
    Lzk::FakeDevice::DeviceEngine engine(uniqueId);
    QString error;
    const auto front = Lzk::FakeDevice::SlipFront::openPathUP(args.at(1), &engine, &error);
    if (!front) {
        std::fprintf(
            stderr, "zkfake_slip: cannot open %s: %s\n", qPrintable(args.at(1)), qPrintable(error));
        return 1;
    }
    return app.exec();
}
