#pragma once

#include "memoryexchanger.h"

#include <QByteArray>
#include <QObject>
#include <QRandomGenerator>

#include <functional>

namespace Lzk::FakeDevice {

// Carries datagrams on with seeded drops, duplicates, delays and reordering, as a poor
// network would. Undelayed datagrams are delivered at once.
class FaultyLink final : public QObject
{
public:
    using Deliver = std::function<void(const QByteArray &datagram)>;

    explicit FaultyLink(QObject *parent = nullptr);

    void setFaults(const LinkFaults &faults, quint32 seed);
    // extraDelayMs comes on top of the faults' own delay.
    void pass(const QByteArray &datagram, int extraDelayMs, const Deliver &deliver);

    int dropped() const { return m_dropped; }
    int duplicated() const { return m_duplicated; }

private:
    bool chance(double rate);

    LinkFaults m_faults;
    QRandomGenerator m_random;
    int m_dropped = 0;
    int m_duplicated = 0;
};

} // namespace Lzk::FakeDevice
