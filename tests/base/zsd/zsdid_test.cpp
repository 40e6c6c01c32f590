#include <base/zsd/zsdid.h>

#include <gtest/gtest.h>

#include <QDebug>

TEST(ZsdId, debugText)
{
    QString text;
    QDebug(&text).noquote() << ZsdId::IdType(QStringLiteral("acme.box")) << QStringLiteral("x");
    EXPECT_EQ(text.trimmed(), QStringLiteral("ZsdId(\"acme.box\") x"));
}

TEST(ZsdId, validateGlobalId)
{
    using ZsdId::IdValidity;
    struct Case
    {
        QString id;
        const char *prefix;
        IdValidity expected;
    };
    const Case cases[] = {
        {"ab.cd.ef", "ab", IdValidity::Valid},
        {"ab.cd.ef", "", IdValidity::Valid},
        {"A_1+x-y.z", "", IdValidity::Valid},
        {".ab", "", IdValidity::EmptySection},
        {"ab.", "", IdValidity::EmptySection},
        {"ab..cd", "", IdValidity::EmptySection},
        {"abcdefghij.x", "", IdValidity::BrandTooLong},
        {"abcdefghi.x", "", IdValidity::Valid},
        {"ab.cd", "ab.cd", IdValidity::PrefixMissing},
        {"abc.cd", "ab", IdValidity::PrefixMissing},
        {"Ab.cd", "ab", IdValidity::PrefixMissing},
        {QString::fromUtf8("m\u00fcller.x"), "", IdValidity::IllegalCharacters},
        {"a b", "", IdValidity::IllegalCharacters},
        {"ab\n", "", IdValidity::IllegalCharacters},
        {QString(32, QLatin1Char('.')), "", IdValidity::TooLong},
        {QString(31, QLatin1Char('a')), "", IdValidity::SectionTooLong},
        {"", "", IdValidity::Empty},
        {"a.bbbbbbbbbbbbbbbb..c", "", IdValidity::SectionTooLong},
        {"a..bbbbbbbbbbbbbbbb", "", IdValidity::EmptySection},
        {"a.bbbbbbbbbbbbbbb", "", IdValidity::Valid},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id.toStdString() + " / " + c.prefix);
        EXPECT_EQ(ZsdId::validateGlobalId(c.id, QString::fromLatin1(c.prefix)), c.expected);
    }
}
