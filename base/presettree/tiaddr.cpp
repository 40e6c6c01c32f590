#include "tiaddr.h"

#include <base/core/exception.h>

#include <QDebug>
#include <QRegularExpression>

#include <algorithm>

namespace Lzk {

namespace {

[[maybe_unused]] const int s_metaTypeId = qRegisterMetaType<TIAddr>();

const QRegularExpression &levelExpression()
{
    // Anchored on the whole text: "$" alone also matches before a final line feed.
    static const QRegularExpression expression(
        QRegularExpression::anchoredPattern(QStringLiteral(R"(([\w-]+)(?:\[(\d+)\])?)")));
    return expression;
}

} // namespace

TIAddr::TIAddr(std::initializer_list<Element> elements)
{
    for (const Element &element : elements)
        apply(element);
}

void TIAddr::apply(const Element &element)
{
    if (element.m_address)
        m_levels.append(element.m_address->m_levels);
    else if (element.m_isIndex)
        m_levels.last().index = element.m_index;
    else
        m_levels.append(Level{element.m_tag, 0});
}

void TIAddr::appendParsedLevels(QStringView rel)
{
    QList<Level> parsed;
    for (const QStringView piece : rel.split(u'/')) {
        const QRegularExpressionMatch match = levelExpression().match(piece);
        if (!match.hasMatch())
            throw TreeItemAddressError(rel.toString(), QStringLiteral("TIA parse error"));
        // toInt yields 0 for an index beyond the 32-bit range.
        parsed.append(Level{match.captured(1), match.capturedView(2).toInt()});
    }
    m_levels.append(parsed);
}

TIAddr TIAddr::child(const QString &tag, int index) const
{
    TIAddr result(*this);
    result.m_levels.append(Level{tag, index});
    return result;
}

TIAddr TIAddr::descendant(const TIAddr &rel) const
{
    TIAddr result(*this);
    result.m_levels.append(rel.m_levels);
    return result;
}

TIAddr TIAddr::go(QStringView rel) const
{
    TIAddr result(*this);
    result.appendParsedLevels(rel);
    return result;
}

TIAddr TIAddr::parent() const
{
    TIAddr result(*this);
    result.m_levels.removeLast();
    return result;
}

TIAddr TIAddr::sibling(int index) const
{
    TIAddr result(*this);
    result.m_levels.last().index = index;
    return result;
}

TIAddr TIAddr::cousin(QStringView tag, int index) const
{
    TIAddr result(*this);
    for (Level &level : result.m_levels) {
        if (level.tag == tag) {
            level.index = index;
            break;
        }
    }
    return result;
}

TIAddr TIAddr::relativeFromLevel(qsizetype n) const
{
    TIAddr result;
    result.m_levels = m_levels.mid(n);
    return result;
}

TIAddr TIAddr::upToLevel(qsizetype n) const
{
    if (n >= m_levels.size())
        return *this;
    TIAddr result;
    result.m_levels = m_levels.first(n);
    return result;
}

int TIAddr::positionOf(QStringView tag) const
{
    for (const Level &level : m_levels) {
        if (level.tag == tag)
            return level.index;
    }
    return -1;
}

bool TIAddr::contains(QStringView tag) const
{
    return std::any_of(
        m_levels.cbegin(), m_levels.cend(), [tag](const Level &level) { return level.tag == tag; });
}

bool TIAddr::isDescendantOf(const TIAddr &other) const
{
    if (other.m_levels.size() > m_levels.size())
        return false;
    return std::equal(other.m_levels.cbegin(), other.m_levels.cend(), m_levels.cbegin());
}

QString TIAddr::toString() const
{
    QString text;
    for (const Level &level : m_levels) {
        text += u'/';
        text += level.tag;
        text += u'[';
        text += QString::number(level.index);
        text += u']';
    }
    return text;
}

TIAddr TIAddr::fromString(QStringView text)
{
    if (!text.startsWith(u'/'))
        throw TreeItemAddressError(text.toString(), QStringLiteral("must begin with '/'"));
    TIAddr result;
    result.appendParsedLevels(text.mid(1));
    return result;
}

bool operator<(const TIAddr &a, const TIAddr &b)
{
    return std::lexicographical_compare(a.m_levels.cbegin(),
                                        a.m_levels.cend(),
                                        b.m_levels.cbegin(),
                                        b.m_levels.cend(),
                                        [](const TIAddr::Level &x, const TIAddr::Level &y) {
                                            if (x.tag != y.tag)
                                                return x.tag < y.tag;
                                            return x.index < y.index;
                                        });
}

QDebug operator<<(QDebug debug, const TIAddr &address)
{
    const QDebugStateSaver saver(debug);
    debug.noquote().nospace() << address.toString();
    return debug;
}

} // namespace Lzk
