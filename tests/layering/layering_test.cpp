#include "layeringchecker.h"

#include <tests/testdata.h>

#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

#include <string>

namespace {

std::string joined(const QStringList &lines)
{
    return lines.join(QLatin1Char('\n')).toStdString();
}

// The source tree this test was built from; relative to the program like the fixtures, so
// that clones share the compiler cache.
QString sourceRoot()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QLatin1Char('/')
                           + QStringLiteral(ZK_SOURCE_DIR));
}

TEST(Layering, sourceTreeKeepsToItsDeclarations)
{
    ASSERT_TRUE(QDir(sourceRoot()).exists(QStringLiteral("base/CMakeLists.txt")))
        << sourceRoot().toStdString();
    EXPECT_EQ(joined(Layering::checkLayering(sourceRoot())), "");
}

// Each fixture plants one kind of fault in a small tree; the checker must name exactly those.
TEST(LayeringChecker, reportsEachPlantedFault)
{
    struct Case
    {
        const char *fixture;
        QStringList problems; // sorted
    };
    const Case cases[] = {
        {"clean", {}},
        {"wronginclude",
         {"base/core/value.h:3: #include <base/tree/item.h> reaches base/tree, which the "
          "zk_folder() line of base/core does not declare"}},
        {"cycle",
         {"cycle among the folder declarations: base/core -> base/tree -> base/core",
          "cycle among the layer declarations: base -> domain -> base"}},
        {"undeclared",
         {"base/protocol: folder with sources but no zk_folder(DEPENDS <folders...>) line in its "
          "CMakeLists.txt",
          "base/tree declares base/dsp, which is no declared folder",
          "base/tree/item.h:4: #include <base/protocol/link.h> reaches base/protocol, which is no "
          "declared folder"}},
        {"layers",
         {"app/CMakeLists.txt: needs one zk_layer(DEPENDS <layers...>) line",
          "base/core/CMakeLists.txt: needs one zk_folder(DEPENDS <folders...>) line",
          "base/core/value.h:3: #include <domain/sync/syncer.h> reaches domain/sync, but layer "
          "base does not declare layer domain",
          "domain declares layer sysman, which is not there"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fixture);
        const QString root = testDataDir() + QLatin1Char('/') + QLatin1String(c.fixture);
        ASSERT_TRUE(QDir(root).exists(QStringLiteral("base"))) << root.toStdString();
        EXPECT_EQ(joined(Layering::checkLayering(root)), joined(c.problems));
    }
}

} // namespace
