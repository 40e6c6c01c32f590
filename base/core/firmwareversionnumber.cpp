#include "firmwareversionnumber.h"

#include <QStringList>

namespace Lzk {

FirmwareVersionNumber::FirmwareVersionNumber(const QString &text)
{
    const QStringList pieces = text.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    if (pieces.size() != 4)
        return;
    bool allOk = true;
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const int value = pieces[i].toInt(&ok, 10);
        m_parts[i] = ok ? value : 0;
        allOk = allOk && ok;
    }
    if (!allOk)
        m_parts[0] = -1;
}

FirmwareVersionNumber FirmwareVersionNumber::fromUint32(quint32 packed)
{
    return {int((packed >> 24) & 0xFF), int((packed >> 16) & 0xFF), int((packed >> 8) & 0xFF),
            int(packed & 0xFF)};
}

quint32 FirmwareVersionNumber::toUint32() const
{
    // Parts above 255 are deliberately not masked; the arithmetic wraps like the device's.
    return quint32(m_parts[0]) * (1u << 24) + quint32(m_parts[1]) * (1u << 16)
           + quint32(m_parts[2]) * 256u + quint32(m_parts[3]);
}

QString FirmwareVersionNumber::toString() const
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(QString::number(m_parts[0]),
             QString::number(m_parts[1]),
             QString::number(m_parts[2]),
             QString::number(m_parts[3]));
}

QString FirmwareVersionNumber::toDisplayString() const
{
    QString text = toString();
    if (m_parts[3] >= 128)
        text += QLatin1String("-DEV");
    else if (m_parts[3] >= 100)
        text += QLatin1String("-beta");
    return text;
}

bool FirmwareVersionNumber::isBackwardCompatibleTo(const FirmwareVersionNumber &other) const
{
    if (m_parts[0] != other.m_parts[0] || m_parts[1] != other.m_parts[1])
        return false;
    if (m_parts[2] != other.m_parts[2])
        return m_parts[2] > other.m_parts[2];
    return m_parts[3] >= other.m_parts[3];
}

} // namespace Lzk
