#include <base/zsd/zsdid.h>

#include <gtest/gtest.h>

#include <QDebug>

TEST(ZsdId, debugText)
{
    QString text;
    QDebug(&text).noquote() << ZsdId::IdType(QStringLiteral("acme.box")) << QStringLiteral("x");
    EXPECT_EQ(text.trimmed(), QStringLiteral("ZsdId(\"acme.box\") x"));
}
