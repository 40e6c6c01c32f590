#include "treeitemdescription.h"

#include "treeitemerror.h"

#include <base/core/logging.h>

#include <QColor>
#include <QRegularExpression>

#include <cmath>

namespace Lzk {

namespace {

// Characters XML 1.0 cannot carry, less the discouraged non-characters; matched per code point.
const QRegularExpression &illegalCharacterExpression()
{
    static const QRegularExpression expression(
        QStringLiteral("[^\\x{9}\\x{A}\\x{D}\\x{20}-\\x{7E}\\x{85}\\x{A0}-\\x{D7FF}"
                       "\\x{E000}-\\x{FDCF}\\x{FDE0}-\\x{FFFD}"
                       "\\x{10000}-\\x{1FFFD}\\x{20000}-\\x{2FFFD}\\x{30000}-\\x{3FFFD}"
                       "\\x{40000}-\\x{4FFFD}\\x{50000}-\\x{5FFFD}\\x{60000}-\\x{6FFFD}"
                       "\\x{70000}-\\x{7FFFD}\\x{80000}-\\x{8FFFD}\\x{90000}-\\x{9FFFD}"
                       "\\x{A0000}-\\x{AFFFD}\\x{B0000}-\\x{BFFFD}\\x{C0000}-\\x{CFFFD}"
                       "\\x{D0000}-\\x{DFFFD}\\x{E0000}-\\x{EFFFD}\\x{F0000}-\\x{FFFFD}"
                       "\\x{100000}-\\x{10FFFD}]"),
        QRegularExpression::UseUnicodePropertiesOption);
    return expression;
}

// The expression cannot look at text that is not valid UTF-16 (it would not match at all),
// so unpaired surrogates, which are illegal as well, are handled here.
QString withLoneSurrogatesReplaced(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            result += c;
            result += text.at(++i);
        } else if (c.isSurrogate()) {
            result += u'?';
        } else {
            result += c;
        }
    }
    return result;
}

bool hasIllegalCharacters(const QString &text)
{
    return !QStringView(text).isValidUtf16() || illegalCharacterExpression().match(text).hasMatch();
}

QString withIllegalCharactersReplaced(const QString &text)
{
    QString result = QStringView(text).isValidUtf16() ? text : withLoneSurrogatesReplaced(text);
    return result.replace(illegalCharacterExpression(), QStringLiteral("?"));
}

} // namespace

int TreeItemDescription::floatVectorType()
{
    static const int id = QMetaType::fromType<QList<float>>().id();
    return id;
}

TreeItemDescription::TreeItemDescription(const QString &name, const QString &xmlTag, int valueType)
    : m_valueType(valueType)
    , m_name(name)
    , m_xmlTag(xmlTag)
{
    if (valueType == floatVectorType())
        m_defaultValue = QVariant::fromValue(QList<float>());
    else if (valueType > 0 && valueType != QMetaType::Void)
        m_defaultValue = QVariant(QMetaType(valueType));
}

void TreeItemDescription::setValueList(const QStringList &names, const QHash<QString, int> &aliases)
{
    m_valueList = names;
    m_aliases = aliases;
    if (!m_defaultValue.isValid() && !names.isEmpty())
        m_defaultValue = QVariant(names.first());
}

void TreeItemDescription::addChildItem(const TreeItemDescription *child, int minCount, int maxCount)
{
    m_connections.append(TreeItemConnection{child, minCount, maxCount});
}

QMetaType TreeItemDescription::internalQType() const
{
    if (isEnumeration())
        return QMetaType(QMetaType::Int);
    return QMetaType(m_valueType);
}

bool TreeItemDescription::isNumeric() const
{
    return m_valueType == QMetaType::Int || m_valueType == QMetaType::Double;
}

QVariant TreeItemDescription::defaultValue() const
{
    // An enumeration without names and default has no default yet.
    if (isEnumeration() && m_defaultValue.isValid())
        return QVariant(binaryValueFromValueListString(m_defaultValue.toString()));
    return m_defaultValue;
}

QList<const TreeItemDescription *> TreeItemDescription::defaultChildren() const
{
    QList<const TreeItemDescription *> children;
    for (const TreeItemConnection &connection : m_connections) {
        for (int i = 0; i < connection.minCount; ++i)
            children.append(connection.description);
    }
    return children;
}

const TreeItemDescription *TreeItemDescription::childDescriptionByXmlTag(QStringView tag) const
{
    return connectionTo(tag).description;
}

bool TreeItemDescription::hasChild(QStringView tag) const
{
    return childDescriptionByXmlTag(tag) != nullptr;
}

TreeItemConnection TreeItemDescription::connectionTo(QStringView tag) const
{
    for (const TreeItemConnection &connection : m_connections) {
        if (connection.description->m_xmlTag == tag)
            return connection;
    }
    return {};
}

TreeItemConnection TreeItemDescription::connectionTo(const TreeItemDescription *child) const
{
    for (const TreeItemConnection &connection : m_connections) {
        if (connection.description == child)
            return connection;
    }
    return {};
}

QVariant TreeItemDescription::cleanData(const QVariant &value) const
{
    if (isEnumeration())
        return value;
    if (!m_valueList.isEmpty()) {
        const QString text = value.toString();
        if (!m_valueList.contains(text)) {
            const auto alias = m_aliases.constFind(text);
            if (alias == m_aliases.cend())
                return value;
            const QVariant patched(m_valueList.value(*alias));
            qCDebug(lcPresetTree) << "Patching old value" << text << "->" << patched;
            return patched;
        }
    }
    switch (m_valueType) {
    case QMetaType::Double: {
        // Upper bound first, then lower: a NaN ends up at the minimum.
        double x = value.toDouble();
        x = m_maximum < x ? m_maximum : x;
        x = m_minimum < x ? x : m_minimum;
        return QVariant(x);
    }
    case QMetaType::QString:
        return QVariant(withIllegalCharactersReplaced(value.toString()));
    default:
        return value;
    }
}

bool TreeItemDescription::isLegalValue(const QVariant &value) const
{
    if (value.isNull() && m_valueType == QMetaType::Void)
        return true;
    const QMetaType expected = internalQType();
    if (!QMetaType::canConvert(value.metaType(), expected)) {
        qCDebug(lcPresetTree) << "Wrong type:" << m_xmlTag << "(expected" << expected.name() << ")";
        return false;
    }
    if (isEnumeration()) {
        bool ok = false;
        const int index = value.toInt(&ok);
        return ok && index >= 0 && index < m_valueList.size();
    }
    if (!m_valueList.isEmpty() && !m_valueList.contains(value.toString())) {
        qCDebug(lcPresetTree) << "Missing value:" << m_xmlTag;
        return false;
    }
    if (isNumeric()) {
        bool ok = false;
        const double x = value.toDouble(&ok);
        if (!ok) {
            qCDebug(lcPresetTree) << value << "is not a number (in" << m_xmlTag << ")";
            return false;
        }
        if (x > m_maximum || x < m_minimum) {
            qCDebug(lcPresetTree) << "Out of range:" << m_xmlTag;
            return false;
        }
        return true;
    }
    if (m_valueType == QMetaType::QString) {
        const QString text = value.toString();
        if (hasIllegalCharacters(text)) {
            qCDebug(lcPresetTree) << "Illegal characters in" << m_xmlTag << ":" << value;
            return false;
        }
        if (text.size() > m_maximum) {
            qCDebug(lcPresetTree) << "String too long for" << m_xmlTag << ":" << text.size() << ">"
                                  << m_maximum;
            return false;
        }
    }
    return true;
}

int TreeItemDescription::binaryValueFromVariant(const QVariant &value) const
{
    if (isEnumeration()) {
        if (!isLegalValue(value))
            throw IllegalItemData(value, m_xmlTag);
        return value.toInt();
    }
    if (!m_valueList.isEmpty())
        return binaryValueFromValueListString(value.toString());
    switch (m_valueType) {
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::Int:
    case QMetaType::Double: {
        bool ok = false;
        const double x = value.toDouble(&ok);
        if (!ok)
            throw IllegalItemData(value, m_xmlTag);
        const double y = x * m_transformFactor + m_transformOffset;
        // Half away from zero; the truncation below then rounds toward zero.
        const double rounded = std::signbit(y) ? y - 0.5 : y + 0.5;
        // NaN fails both comparisons; beyond these bounds the conversion would be undefined.
        if (!(rounded > -2147483649.0 && rounded < 2147483648.0))
            throw IllegalItemData(value, m_xmlTag);
        return static_cast<int>(rounded);
    }
    case QMetaType::QColor: {
        QColor colour;
        if (value.metaType() == QMetaType::fromType<QColor>())
            colour = value.value<QColor>();
        else
            QMetaType::convert(
                value.metaType(), value.constData(), QMetaType::fromType<QColor>(), &colour);
        return static_cast<int>(colour.rgb());
    }
    default:
        throw IllegalItemData(value, m_xmlTag);
    }
}

QVariant TreeItemDescription::variantFromBinaryValue(int binaryValue) const
{
    if (!m_valueList.isEmpty()) {
        if (isEnumeration())
            return QVariant(binaryValue);
        if (binaryValue >= 0 && binaryValue < m_valueList.size())
            return QVariant(m_valueList.at(binaryValue));
        qCCritical(lcPresetTree) << "binaryValue" << binaryValue << "not in list for" << m_xmlTag;
        return {};
    }
    switch (m_valueType) {
    case QMetaType::Bool:
        return QVariant(binaryValue != 0);
    case QMetaType::Int:
    case QMetaType::Double:
        return QVariant((binaryValue - m_transformOffset) / m_transformFactor);
    case QMetaType::QColor:
        return QVariant(QColor::fromRgb(static_cast<QRgb>(binaryValue)));
    case EnumerationType:
        return QVariant(binaryValue);
    default:
        qCWarning(lcPresetTree) << "variantFromBinaryValue: Unsupported qtype:" << m_valueType;
        return {};
    }
}

int TreeItemDescription::binaryValueFromValueListString(const QString &text) const
{
    for (qsizetype i = 0; i < m_valueList.size(); ++i) {
        if (m_valueList.at(i).compare(text, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    const auto alias = m_aliases.constFind(text);
    if (alias != m_aliases.cend())
        return *alias;
    throw IllegalItemData(QVariant(text), m_xmlTag);
}

} // namespace Lzk
