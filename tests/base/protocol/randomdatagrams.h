#pragma once

#include <QByteArray>
#include <QList>
#include <QRandomGenerator>

// Every other datagram is random bytes (up to 39), the rest a valid one cut at a random length.
class RandomDatagrams
{
public:
    RandomDatagrams(quint32 seed, const QList<QByteArray> &valid)
        : m_random(seed)
        , m_valid(valid)
    {}

    QByteArray next()
    {
        QByteArray data;
        if (m_odd) {
            data = m_valid[m_random.bounded(int(m_valid.size()))];
            data.truncate(m_random.bounded(int(data.size()) + 1));
        } else {
            data.resize(m_random.bounded(40));
            for (char &c : data)
                c = char(m_random.bounded(256));
        }
        m_odd = !m_odd;
        return data;
    }

private:
    QRandomGenerator m_random;
    QList<QByteArray> m_valid;
    bool m_odd = false;
};
