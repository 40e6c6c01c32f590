#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringView>

#include <initializer_list>

class QDebug;

namespace Lzk {

// Path from the root item of a preset tree to one item: one (tag, index) level per step,
// the index counting among the parent's children with the same tag. The empty address is
// the root. Only parsing checks anything; derivations trust their preconditions.
class TIAddr
{
public:
    struct Level
    {
        QString tag;
        int index = 0;

        friend bool operator==(const Level &, const Level &) = default;
    };

    // One element of the list constructor: an address (all its levels), a tag (level with
    // index 0) or an integer (replaces the index of the last level so far).
    class Element
    {
    public:
        Element(const TIAddr &address)
            : m_address(&address)
        {}
        Element(const QString &tag)
            : m_tag(tag)
        {}
        Element(const char *tag)
            : m_tag(QString::fromUtf8(tag))
        {}
        Element(int index)
            : m_index(index)
            , m_isIndex(true)
        {}

    private:
        friend class TIAddr;
        friend class TIBAddr;
        Element() = default;

        const TIAddr *m_address = nullptr; // lives as long as the full expression
        QString m_tag;
        int m_index = 0;
        bool m_isIndex = false;
    };

    TIAddr() = default;
    TIAddr(std::initializer_list<Element> elements);
    explicit TIAddr(QList<Level> levels)
        : m_levels(std::move(levels))
    {}

    qsizetype size() const { return m_levels.size(); }
    bool isEmpty() const { return m_levels.isEmpty(); }
    const Level &level(qsizetype n) const { return m_levels.at(n); }
    const QString &tag(qsizetype n) const { return m_levels.at(n).tag; }
    int index(qsizetype n) const { return m_levels.at(n).index; }
    const QString &firstTag() const { return m_levels.first().tag; }
    int firstIndex() const { return m_levels.first().index; }
    const QString &lastTag() const { return m_levels.last().tag; }
    int lastIndex() const { return m_levels.last().index; }
    const QList<Level> &levels() const { return m_levels; }

    TIAddr child(const QString &tag, int index) const;
    TIAddr descendant(const TIAddr &rel) const;
    // rel has no leading "/"; throws TreeItemAddressError.
    TIAddr go(QStringView rel) const;
    TIAddr parent() const;
    TIAddr sibling(int index) const;
    TIAddr cousin(QStringView tag, int index) const;
    TIAddr relativeFromLevel(qsizetype n) const;
    TIAddr upToLevel(qsizetype n) const;

    // The bracketed index of the first level with the tag; -1 when none has it.
    int positionOf(QStringView tag) const;
    bool contains(QStringView tag) const;
    bool isDescendantOf(const TIAddr &other) const;

    QString toString() const;
    // Throws TreeItemAddressError.
    static TIAddr fromString(QStringView text);

    friend bool operator==(const TIAddr &a, const TIAddr &b) { return a.m_levels == b.m_levels; }
    friend bool operator<(const TIAddr &a, const TIAddr &b);

private:
    friend class TIBAddr;
    void apply(const Element &element);
    // Appends the levels of a relative text (no leading "/").
    void appendParsedLevels(QStringView rel);

    QList<Level> m_levels;
};

QDebug operator<<(QDebug debug, const TIAddr &address);

} // namespace Lzk

Q_DECLARE_METATYPE(Lzk::TIAddr)
