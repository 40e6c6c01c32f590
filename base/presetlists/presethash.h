#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace Lzk {

// Content hash of a preset's XML: SHA-256, first 6 bytes big-endian, modulo 36^8, so that it
// fits eight base-36 digits.
quint64 computePresetHash(const QByteArray &bytes);
// "}" + the hash as 8 base-36 digits + the whole minutes since 2024-01-01 00:00 UTC as 6.
QString encodePresetHash(quint64 hash, const QDateTime &time);

} // namespace Lzk
