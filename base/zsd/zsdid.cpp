#include "zsdid.h"

#include <QDebug>
#include <QRegularExpression>

namespace ZsdId {

QDebug operator<<(QDebug debug, const IdType &id)
{
    const QDebugStateSaver saver(debug);
    debug.nospace().quote() << "ZsdId(" << id.text() << ')';
    return debug;
}

IdValidity validateGlobalId(const QString &id, const QString &prefix)
{
    constexpr qsizetype maxLength = 31;
    constexpr qsizetype maxSectionLength = 15;
    constexpr qsizetype maxBrandLength = 9;
    // Without Unicode properties [[:word:]] is ASCII only. Anchored so that a trailing line
    // break is illegal too.
    static const QRegularExpression allowed(
        QRegularExpression::anchoredPattern(QStringLiteral("[[:word:].+-]+")));

    if (id.size() > maxLength)
        return IdValidity::TooLong;
    if (id.isEmpty())
        return IdValidity::Empty;
    if (!allowed.match(id).hasMatch())
        return IdValidity::IllegalCharacters;
    const QStringList sections = id.split(QLatin1Char('.'));
    for (const QString &section : sections) {
        if (section.size() > maxSectionLength)
            return IdValidity::SectionTooLong;
        if (section.isEmpty())
            return IdValidity::EmptySection;
    }
    if (sections.first().size() > maxBrandLength)
        return IdValidity::BrandTooLong;
    if (!prefix.isEmpty() && !id.startsWith(prefix + QLatin1Char('.')))
        return IdValidity::PrefixMissing;
    return IdValidity::Valid;
}

} // namespace ZsdId
