#include <base/core/exception.h>

#include <gtest/gtest.h>

#include <QLoggingCategory>
#include <QTemporaryDir>

#include <stdexcept>
#include <tests/support/exceptionmessage.h>
#include <tests/support/logcapture.h>
#include <tests/support/qstringprinter.h>
#include <tests/support/tempfiles.h>

namespace {

Q_LOGGING_CATEGORY(lcSupportTest, "zk.test.support", QtWarningMsg)

} // namespace

// A matcher that passed when nothing was thrown, or swallowed the wrong type, would make
// every test built on it vacuous.
TEST(TestSupport, messageOfTellsWhatWasThrown)
{
    EXPECT_EQ(ZkTest::messageOf<Lzk::Exception>([] { throw Lzk::Exception("broken"); }),
              QStringLiteral("broken"));
    EXPECT_EQ(ZkTest::messageOf<std::logic_error>([] { throw std::invalid_argument("bad"); }),
              QStringLiteral("bad"));
    EXPECT_EQ(ZkTest::messageOf<const char *>([] { throw "bare"; }), QStringLiteral("bare"));
    EXPECT_EQ(ZkTest::messageOf<Lzk::Exception>([] {}), QStringLiteral("(no failure)"));
    EXPECT_EQ(ZkTest::thrownMessage<Lzk::Exception>([] {}), std::nullopt);
    EXPECT_THROW(ZkTest::messageOf<Lzk::Exception>([] { throw std::runtime_error("other"); }),
                 std::runtime_error);
}

TEST(TestSupport, logCaptureSeesLevelsAndCategoriesAndRestoresFilters)
{
    {
        const ZkTest::LogCapture capture(QStringLiteral("zk.test.support.debug=true"));
        qCDebug(lcSupportTest) << "shown";
        qCWarning(lcSupportTest) << "careful";
        qCritical() << "broken";
        EXPECT_EQ(capture.lines(),
                  (QStringList{"debug shown", "warning careful", "critical broken"}));
        EXPECT_EQ(capture.warnings(), QStringList{"careful"});
        EXPECT_EQ(capture.messages().first().category, QStringLiteral("zk.test.support"));
        EXPECT_TRUE(capture.contains(QStringLiteral("warning car")));
        EXPECT_FALSE(capture.contains(QStringLiteral("missing")));
    }
    const ZkTest::LogCapture capture;
    qCDebug(lcSupportTest) << "hidden again";
    EXPECT_TRUE(capture.texts().isEmpty());
}

TEST(TestSupport, writtenFilesReadBack)
{
    const QTemporaryDir dir;
    const QString path = ZkTest::writeFile(dir, QStringLiteral("a.bin"), QByteArray("\0x", 2));
    EXPECT_EQ(path, dir.filePath(QStringLiteral("a.bin")));
    EXPECT_EQ(ZkTest::readFile(path), QByteArray("\0x", 2));
}
