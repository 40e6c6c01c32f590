#pragma once

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <limits>

namespace Lzk {

class TreeItemDescription;

// A kind of child an item type may have, with how many of them. A lookup that finds
// nothing yields the default record (no description, both counts 0).
struct TreeItemConnection
{
    const TreeItemDescription *description = nullptr; // not owned
    int minCount = 0;
    int maxCount = 0;

    friend bool operator==(const TreeItemConnection &, const TreeItemConnection &) = default;
};

// The type of a preset tree item: value kind, allowed values, hard range, conversion to the
// device integer and the children it may have. Filled once while the definitions are read,
// then only read (also from worker threads).
class TreeItemDescription
{
public:
    // Value type code of an enumeration; anything else is a QMetaType id (0 for an unknown
    // type name, QMetaType::Void for an item that only groups children).
    static constexpr int EnumerationType = -2;
    // The id Qt gives QList<float>, which the definitions call "FloatVector".
    static int floatVectorType();

    TreeItemDescription(const QString &name, const QString &xmlTag, int valueType);

    void setUnit(const QString &unit) { m_unit = unit; }
    void setDefaultValue(const QVariant &value) { m_defaultValue = value; }
    void setTransformFactor(double factor) { m_transformFactor = factor; }
    void setTransformOffset(double offset) { m_transformOffset = offset; }
    void setMinimum(double minimum) { m_minimum = minimum; }
    void setMaximum(double maximum) { m_maximum = maximum; }
    // An invalid default becomes the first name, so an enumeration has a default before
    // the definitions give one.
    void setValueList(const QStringList &names, const QHash<QString, int> &aliases);
    // Appends without checking for an existing connection; lookups find the first.
    void addChildItem(const TreeItemDescription *child, int minCount, int maxCount);

    const QList<TreeItemConnection> &connections() const { return m_connections; }
    int valueType() const { return m_valueType; }
    const QString &name() const { return m_name; }
    const QString &xmlTag() const { return m_xmlTag; }
    const QString &unit() const { return m_unit; }
    const QStringList &valueList() const { return m_valueList; }
    const QHash<QString, int> &aliases() const { return m_aliases; }
    double minimum() const { return m_minimum; }
    // For text items the maximum length in UTF-16 code units.
    double maximum() const { return m_maximum; }
    double transformFactor() const { return m_transformFactor; }
    double transformOffset() const { return m_transformOffset; }

    // Int for an enumeration.
    QMetaType internalQType() const;
    bool isEnumeration() const { return m_valueType == EnumerationType; }
    // int and double, not enumerations.
    bool isNumeric() const;

    // For an enumeration the index of the default name (throws IllegalItemData when the
    // name is not in the list).
    QVariant defaultValue() const;
    // Each connected description as many times as its minimum count.
    QList<const TreeItemDescription *> defaultChildren() const;
    const TreeItemDescription *childDescriptionByXmlTag(QStringView tag) const;
    bool hasChild(QStringView tag) const;
    TreeItemConnection connectionTo(QStringView tag) const;
    TreeItemConnection connectionTo(const TreeItemDescription *child) const;

    QVariant cleanData(const QVariant &value) const;
    bool isLegalValue(const QVariant &value) const;
    // The signed 32-bit integer the device stores; throws IllegalItemData.
    int binaryValueFromVariant(const QVariant &value) const;
    QVariant variantFromBinaryValue(int binaryValue) const;
    // Names compare without case, aliases with; throws IllegalItemData.
    int binaryValueFromValueListString(const QString &text) const;

private:
    QList<TreeItemConnection> m_connections;
    int m_valueType;
    QString m_name;
    QString m_xmlTag;
    QString m_unit;
    QStringList m_valueList;
    QHash<QString, int> m_aliases;
    QVariant m_defaultValue;
    double m_minimum = std::numeric_limits<double>::lowest();
    double m_maximum = std::numeric_limits<double>::max();
    double m_transformFactor = 1.0;
    double m_transformOffset = 0.0;
};

} // namespace Lzk
