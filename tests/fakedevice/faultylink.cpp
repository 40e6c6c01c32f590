#include "faultylink.h"

#include <QTimer>

namespace Lzk::FakeDevice {

FaultyLink::FaultyLink(QObject *parent)
    : QObject(parent)
{}

void FaultyLink::setFaults(const LinkFaults &faults, quint32 seed)
{
    m_faults = faults;
    m_random.seed(seed);
}

void FaultyLink::pass(const QByteArray &datagram, int extraDelayMs, const Deliver &deliver)
{
    if (chance(m_faults.dropRate)) {
        ++m_dropped;
        return;
    }
    const int copies = chance(m_faults.duplicateRate) ? 2 : 1;
    m_duplicated += copies - 1;
    for (int i = 0; i < copies; ++i) {
        int delayMs = extraDelayMs;
        if (m_faults.maxDelayMs > 0)
            delayMs += int(m_random.bounded(m_faults.maxDelayMs + 1));
        if (chance(m_faults.reorderRate))
            delayMs += m_faults.holdBackMs;
        if (delayMs <= 0)
            deliver(datagram);
        else
            QTimer::singleShot(
                delayMs, Qt::PreciseTimer, this, [deliver, datagram] { deliver(datagram); });
    }
}

bool FaultyLink::chance(double rate)
{
    return rate > 0.0 && m_random.generateDouble() < rate;
}

} // namespace Lzk::FakeDevice
