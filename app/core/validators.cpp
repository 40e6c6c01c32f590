#include "validators.h"

#include <base/device/devicedata.h>

#include <QHostAddress>
#include <QRegularExpression>

namespace Lzk {

namespace {

// A masked line edit shows empty places as "_": an empty group reads as 0, a partly typed
// group keeps its digits.
QString withoutMaskPlaceholders(const QString &input)
{
    QString text = input;
    text.replace(QStringLiteral("___"), QStringLiteral("0"));
    text.remove(QLatin1Char('_'));
    return text;
}

std::optional<quint32> ipv4(const QString &text)
{
    QHostAddress address;
    if (!address.setAddress(text) || address.protocol() != QAbstractSocket::IPv4Protocol)
        return std::nullopt;
    return address.toIPv4Address();
}

} // namespace

QString normalizeIpv4(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\.(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\."
        "(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\.(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return text;
    return QStringLiteral("%1.%2.%3.%4")
        .arg(match.captured(1).toInt())
        .arg(match.captured(2).toInt())
        .arg(match.captured(3).toInt())
        .arg(match.captured(4).toInt());
}

QValidator::State IpValidator::validate(QString &input, int &) const
{
    const std::optional<quint32> address = ipv4(normalizeIpv4(withoutMaskPlaceholders(input)));
    if (!address)
        return Invalid;
    return *address == 0 ? Intermediate : Acceptable;
}

QValidator::State NetmaskValidator::validate(QString &input, int &) const
{
    const std::optional<quint32> mask = ipv4(withoutMaskPlaceholders(input));
    if (!mask)
        return Invalid;
    quint32 bits = *mask;
    int ones = 0;
    for (quint32 bit = 0x80000000u; bits != 0; bit >>= 1) {
        if (!(bits & bit))
            return Intermediate; // a gap: not contiguous
        bits &= ~bit;
        ++ones;
    }
    return ones >= 1 && ones <= 30 ? Acceptable : Intermediate;
}

void NameValidator::setMaxLength(int maxLength)
{
    if (maxLength == m_maxLength)
        return;
    m_maxLength = maxLength;
    emit changed();
}

QValidator::State NameValidator::validate(QString &input, int &) const
{
    return validateName(input, m_maxLength);
}

void NameValidator::fixup(QString &input) const
{
    fixupName(input, m_maxLength);
}

void NameValidator::fixupName(QString &name, int maxLength)
{
    if (name.size() >= maxLength)
        name = name.simplified().left(std::max(0, maxLength - 1));
    name = QString::fromLatin1(name.toLatin1());
}

} // namespace Lzk
