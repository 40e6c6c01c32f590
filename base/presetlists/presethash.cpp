#include "presethash.h"

#include <QCryptographicHash>
#include <QTimeZone>

namespace Lzk {

namespace {

constexpr quint64 EightBase36Digits = 2821109907456ULL; // 36^8

} // namespace

quint64 computePresetHash(const QByteArray &bytes)
{
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    quint64 value = 0;
    for (int i = 0; i < 6; ++i)
        value = (value << 8) | quint8(digest.at(i));
    return value % EightBase36Digits;
}

QString encodePresetHash(quint64 hash, const QDateTime &time)
{
    static const QDateTime reference(QDate(2024, 1, 1), QTime(0, 0), QTimeZone::utc());
    const qint64 minutes = reference.secsTo(time) / 60;
    return QStringLiteral("}") + QString::number(hash, 36).rightJustified(8, u'0')
           + QString::number(minutes, 36).rightJustified(6, u'0');
}

} // namespace Lzk
