#pragma once

#include <QValidator>

namespace Lzk {

// Leading zeros removed from a dotted IPv4 text; other text comes back unchanged.
QString normalizeIpv4(const QString &text);

// Accepts IPv4 addresses as typed into a masked line edit ("_" for empty places).
class IpValidator final : public QValidator
{
    Q_OBJECT
public:
    using QValidator::QValidator;
    State validate(QString &input, int &pos) const override;
};

// Contiguous masks of 1 to 30 bits.
class NetmaskValidator final : public QValidator
{
    Q_OBJECT
public:
    using QValidator::QValidator;
    State validate(QString &input, int &pos) const override;
};

// Latin-1 names shorter than the maximum length.
class NameValidator final : public QValidator
{
    Q_OBJECT
public:
    using QValidator::QValidator;

    int maxLength() const { return m_maxLength; }
    void setMaxLength(int maxLength);

    State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;

    static void fixupName(QString &name, int maxLength);

private:
    int m_maxLength = 32;
};

} // namespace Lzk
