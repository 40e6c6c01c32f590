#pragma once

#include "tiaddr.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <initializer_list>

namespace Lzk {

// An ordered list of address patterns; an index of -1 in a pattern matches any index.
// Order and duplicates are kept: they decide the order of matched items.
class TIBAddr
{
public:
    struct Wildcard
    {};

    // One element of the list constructor: as for TIAddr, plus Wildcard, which sets the
    // index of the last level so far to -1.
    class Element
    {
    public:
        Element(const TIAddr &address)
            : m_element(address)
        {}
        Element(const QString &tag)
            : m_element(tag)
        {}
        Element(const char *tag)
            : m_element(tag)
        {}
        Element(int index)
            : m_element(index)
        {}
        Element(Wildcard)
            : m_element(-1)
        {}

    private:
        friend class TIBAddr;
        TIAddr::Element m_element;
    };

    TIBAddr() = default;
    // Builds exactly one pattern.
    TIBAddr(std::initializer_list<Element> elements);

    qsizetype size() const { return m_patterns.size(); }
    bool isEmpty() const { return m_patterns.isEmpty(); }
    const TIAddr &at(qsizetype i) const { return m_patterns.at(i); }
    const QList<TIAddr> &patterns() const { return m_patterns; }
    QList<TIAddr>::const_iterator begin() const { return m_patterns.cbegin(); }
    QList<TIAddr>::const_iterator end() const { return m_patterns.cend(); }

    TIBAddr &operator<<(const TIBAddr &other);
    TIBAddr &operator<<(const TIAddr &pattern);

    // Some pattern names exactly the address.
    bool contains(const TIAddr &address) const;
    // Some pattern names the address or an item below it.
    bool containsDescendant(const TIAddr &address) const;

    // For logging only; fromString does not read it back.
    QString toString() const;
    // Comma-separated pattern texts; throws TreeItemAddressError.
    static TIBAddr fromString(QStringView text);

    friend bool operator==(const TIBAddr &, const TIBAddr &) = default;

private:
    QList<TIAddr> m_patterns;
};

} // namespace Lzk
