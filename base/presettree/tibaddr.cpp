#include "tibaddr.h"

#include <base/core/exception.h>

#include <QRegularExpression>

namespace Lzk {

namespace {

const QRegularExpression &patternLevelExpression()
{
    // Anchored on the whole text: "$" alone also matches before a final line feed.
    static const QRegularExpression expression(
        QRegularExpression::anchoredPattern(QStringLiteral(R"(([\w-]+)(?:\[(\d+|\*)\])?)")));
    return expression;
}

// The first levels of the pattern match all levels of the address; the pattern may be
// longer. Only -1 is the wildcard.
bool matchesPrefix(const TIAddr &pattern, const TIAddr &address)
{
    const qsizetype n = address.size();
    for (qsizetype i = 0; i < n; ++i) {
        const TIAddr::Level &p = pattern.level(i);
        const TIAddr::Level &a = address.level(i);
        if ((p.index != -1 && p.index != a.index) || p.tag != a.tag)
            return false;
    }
    return true;
}

} // namespace

TIBAddr::TIBAddr(std::initializer_list<Element> elements)
{
    TIAddr pattern;
    for (const Element &element : elements)
        pattern.apply(element.m_element);
    m_patterns.append(pattern);
}

TIBAddr &TIBAddr::operator<<(const TIBAddr &other)
{
    m_patterns.append(other.m_patterns);
    return *this;
}

TIBAddr &TIBAddr::operator<<(const TIAddr &pattern)
{
    m_patterns.append(pattern);
    return *this;
}

bool TIBAddr::contains(const TIAddr &address) const
{
    for (const TIAddr &pattern : m_patterns) {
        if (pattern.size() == address.size() && matchesPrefix(pattern, address))
            return true;
    }
    return false;
}

bool TIBAddr::containsDescendant(const TIAddr &address) const
{
    for (const TIAddr &pattern : m_patterns) {
        if (pattern.size() >= address.size() && matchesPrefix(pattern, address))
            return true;
    }
    return false;
}

QString TIBAddr::toString() const
{
    QStringList texts;
    texts.reserve(m_patterns.size());
    for (const TIAddr &pattern : m_patterns) {
        QString text;
        for (const TIAddr::Level &level : pattern.levels()) {
            text += u'/';
            text += level.tag;
            text += u'[';
            text += level.index < 0 ? QStringLiteral("*") : QString::number(level.index);
            text += u']';
        }
        texts.append(text);
    }
    return QStringLiteral("TIBaddr(") + texts.join(u',') + u')';
}

TIBAddr TIBAddr::fromString(QStringView text)
{
    TIBAddr result;
    for (const QStringView rawPiece : text.split(u',')) {
        const QStringView piece = rawPiece.trimmed();
        if (!piece.startsWith(u'/'))
            throw TreeItemAddressError(text.toString(), QStringLiteral("must start with a '/'"));
        const QStringView rel = piece.mid(1);
        TIAddr pattern;
        for (const QStringView levelText : rel.split(u'/')) {
            const QRegularExpressionMatch match = patternLevelExpression().match(levelText);
            if (!match.hasMatch())
                throw TreeItemAddressError(rel.toString(), QStringLiteral("TIBA parse error"));
            const QStringView index = match.capturedView(2);
            // toInt yields 0 for an index beyond the 32-bit range.
            pattern.m_levels.append(
                TIAddr::Level{match.captured(1), index == u"*" ? -1 : index.toInt()});
        }
        result.m_patterns.append(pattern);
    }
    return result;
}

} // namespace Lzk
