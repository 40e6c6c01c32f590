#include "dsprecords.h"

namespace Lzk {

tBiquad tBiquad::load(const char *p)
{
    return tBiquad{loadLe<quint32>(p),
                   loadLe<quint16>(p + 4),
                   loadLe<quint16>(p + 6),
                   loadLe<quint16>(p + 8),
                   loadLe<quint16>(p + 10)};
}

void tBiquad::store(char *p) const
{
    storeLe(p, quality);
    storeLe(p + 4, flags);
    storeLe(p + 6, gain);
    storeLe(p + 8, frequency);
    storeLe(p + 10, reserved);
}

tFilter tFilter::load(const char *p)
{
    return tFilter{loadLe<quint16>(p),
                   loadLe<quint8>(p + 2),
                   loadLe<quint8>(p + 3),
                   loadLe<quint8>(p + 4),
                   loadLe<quint8>(p + 5),
                   loadLe<quint8>(p + 6),
                   loadLe<quint8>(p + 7)};
}

void tFilter::store(char *p) const
{
    storeLe(p, frequency);
    storeLe(p + 2, maxOrder);
    storeLe(p + 3, reserved);
    storeLe(p + 4, filterType);
    storeLe(p + 5, characteristic);
    storeLe(p + 6, order);
    storeLe(p + 7, flags);
}

tLimiter tLimiter::load(const char *p)
{
    return tLimiter{loadLe<quint16>(p),
                    loadLe<quint16>(p + 2),
                    loadLe<quint16>(p + 4),
                    loadLe<quint8>(p + 6),
                    loadLe<quint8>(p + 7)};
}

void tLimiter::store(char *p) const
{
    storeLe(p, timeconstant);
    storeLe(p + 2, releaseRate);
    storeLe(p + 4, powerThreshold);
    storeLe(p + 6, flags);
    storeLe(p + 7, reserved);
}

tCompressor tCompressor::load(const char *p)
{
    return tCompressor{loadLe<quint16>(p),
                       loadLe<quint16>(p + 2),
                       loadLe<quint8>(p + 4),
                       loadLe<quint8>(p + 5),
                       loadLe<quint8>(p + 6)};
}

void tCompressor::store(char *p) const
{
    storeLe(p, attack);
    storeLe(p + 2, release);
    storeLe(p + 4, threshold);
    storeLe(p + 5, flags);
    storeLe(p + 6, ratio);
}

} // namespace Lzk
