#include <base/core/logging.h>
#include <base/files/filelogger.h>
#include <base/files/fileutils.h>

#include <gtest/gtest.h>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <QDate>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using Lzk::FileLogger;

namespace {

class HandlerGuard
{
  public:
    explicit HandlerGuard(QtMessageHandler handler)
        : m_previous(qInstallMessageHandler(handler))
    {}
    ~HandlerGuard() { qInstallMessageHandler(m_previous); }

  private:
    QtMessageHandler m_previous;
};

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList linesOf(const QString &path)
{
    QStringList lines = QString::fromUtf8(readAll(path)).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void touch(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x\n");
}

QString dayFileName(int daysAgo)
{
    return QStringLiteral("day_%1.log")
        .arg(QDate::currentDate().addDays(-daysAgo).toString(Qt::ISODate));
}

const QString TimeColumn = QStringLiteral(R"(\d\d:\d\d:\d\d\.\d\d\d  )");

// The logger is one per process: every test points it at a folder of its own temporary
// application data directory and initialises it again.
class FileLoggerTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_appData.isValid());
        Lzk::setAppDataDir(m_appData.path());
        m_logDir = Lzk::appDataSubDir(QStringLiteral("logs"));
        FileLogger::instance()->setBaseDir(m_logDir);
    }

    void TearDown() override { Lzk::setAppDataDir(QString()); }

    QString logPath(const QString &name) const { return m_logDir.absoluteFilePath(name); }

    QTemporaryDir m_appData;
    QDir m_logDir;
};

} // namespace

TEST_F(FileLoggerTest, lineLayoutPerLevel)
{
    FileLogger::instance()->initSessionBased();
    {
        const HandlerGuard guard(Lzk::log2File);
        qDebug("abc");
        qInfo("abc");
        qWarning("abc");
        qCritical("abc");
    }
    const QStringList lines = linesOf(logPath("session.log"));
    const QString expectedEnds[] = {
        "[Debug]     abc",
        "[Info]      abc",
        "[Warning]   abc",
        "[Critical]  abc",
    };
    ASSERT_EQ(lines.size(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(expectedEnds[i].toStdString());
        const QRegularExpression layout(QLatin1Char('^') + TimeColumn
                                        + QRegularExpression::escape(expectedEnds[i]) + '$');
        EXPECT_TRUE(layout.match(lines.at(i)).hasMatch()) << lines.at(i).toStdString();
    }
    EXPECT_EQ(FileLogger::instance()->fileName(), logPath("session.log"));
}

// The project's categories keep the console at warnings; the file gets their debug lines.
TEST_F(FileLoggerTest, debugAndInfoOfProjectCategoriesReachTheFile)
{
    FileLogger::instance()->initSessionBased();
    {
        const HandlerGuard guard(Lzk::log2File);
        qCDebug(lcFiles) << "files debug";
        qCInfo(lcPresetTree) << "tree info";
        qCWarning(lcDsp) << "dsp warning";
    }
    const QStringList lines = linesOf(logPath("session.log"));
    ASSERT_EQ(lines.size(), 3) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.at(0).endsWith("[Debug]     files debug"));
    EXPECT_TRUE(lines.at(1).endsWith("[Info]      tree info"));
    EXPECT_TRUE(lines.at(2).endsWith("[Warning]   dsp warning"));
}

TEST_F(FileLoggerTest, messagesOfOtherThreadsCarryTheirThread)
{
    FileLogger::instance()->initSessionBased();
    QThread *worker = nullptr;
    {
        const HandlerGuard guard(Lzk::log2File);
        std::unique_ptr<QThread> thread(QThread::create([&worker] {
            worker = QThread::currentThread();
            qWarning("from worker");
        }));
        thread->start();
        ASSERT_TRUE(thread->wait(10000));
        qWarning("from main");
        const QString threadColumn
            = QStringLiteral("(%1)")
                  .arg(QString::number(reinterpret_cast<quintptr>(worker), 16))
                  .leftJustified(10);
        const QStringList lines = linesOf(logPath("session.log"));
        ASSERT_EQ(lines.size(), 2);
        EXPECT_EQ(lines.at(0).mid(14), threadColumn + "[Warning]   from worker");
        EXPECT_EQ(lines.at(1).mid(12), "  [Warning]   from main");
    }
}

TEST_F(FileLoggerTest, linesFromSeveralThreadsNeverMix)
{
    FileLogger::instance()->initSessionBased();
    constexpr int Threads = 8;
    constexpr int Messages = 200;
    const QString payload(300, QLatin1Char('x'));
    {
        const HandlerGuard guard(Lzk::log2File);
        std::vector<std::unique_ptr<QThread>> threads;
        for (int t = 0; t < Threads; ++t) {
            threads.emplace_back(QThread::create([t, &payload] {
                for (int m = 0; m < Messages; ++m)
                    qInfo("t%d m%d %s", t, m, qPrintable(payload));
            }));
        }
        for (auto &thread : threads)
            thread->start();
        for (auto &thread : threads)
            ASSERT_TRUE(thread->wait(60000));
    }
    const QRegularExpression layout(QLatin1Char('^') + TimeColumn
                                    + R"(\([0-9a-f]+\) *\[Info\]      (t\d+ m\d+) x{300}$)");
    const QStringList lines = linesOf(logPath("session.log"));
    ASSERT_EQ(lines.size(), Threads * Messages);
    QSet<QString> seen;
    for (const QString &line : lines) {
        const QRegularExpressionMatch match = layout.match(line);
        ASSERT_TRUE(match.hasMatch()) << line.toStdString();
        seen.insert(match.captured(1));
    }
    EXPECT_EQ(seen.size(), Threads * Messages);
}

TEST_F(FileLoggerTest, sessionStartsEmptyCircularAppends)
{
    FileLogger *logger = FileLogger::instance();
    {
        const HandlerGuard guard(Lzk::log2File);
        logger->initSessionBased();
        qWarning("first");
        logger->initSessionBased();
        qWarning("second");

        logger->initCircular();
        qWarning("first");
        logger->initCircular();
        qWarning("second");
    }
    const QStringList session = linesOf(logPath("session.log"));
    ASSERT_EQ(session.size(), 1);
    EXPECT_TRUE(session.first().endsWith("second"));

    EXPECT_EQ(logger->fileName(), logPath(dayFileName(0)));
    const QStringList day = linesOf(logPath(dayFileName(0)));
    ASSERT_EQ(day.size(), 2);
    EXPECT_TRUE(day.at(0).endsWith("first"));
    EXPECT_TRUE(day.at(1).endsWith("second"));
}

TEST_F(FileLoggerTest, circularStartRemovesDayFilesOfEightOrMoreDaysAgo)
{
    const QStringList kept = {dayFileName(0),
                              dayFileName(1),
                              dayFileName(7),
                              dayFileName(-2),
                              "day_garbage.log",
                              "day_2024-13-45.log",
                              "notes.log",
                              "day_.log"};
    const QStringList removed = {dayFileName(8), dayFileName(30), dayFileName(400)};
    for (const QString &name : kept + removed)
        touch(logPath(name));
    ASSERT_TRUE(m_logDir.mkdir(dayFileName(90))); // a folder, not a day file

    FileLogger::instance()->initCircular();

    for (const QString &name : kept) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(QFileInfo::exists(logPath(name)));
    }
    for (const QString &name : removed) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(QFileInfo::exists(logPath(name)));
    }
    EXPECT_TRUE(QFileInfo(logPath(dayFileName(90))).isDir());
}

TEST_F(FileLoggerTest, fileThatCannotBeOpenedDropsMessages)
{
    FileLogger *logger = FileLogger::instance();
    logger->setBaseDir(QDir(m_appData.filePath("missing/folder")));
    logger->initSessionBased();
    {
        const HandlerGuard guard(Lzk::log2File);
        qWarning("dropped");
    }
    EXPECT_FALSE(QFileInfo::exists(m_appData.filePath("missing/folder/session.log")));
}

TEST_F(FileLoggerTest, exportPacksTheFilesOfTheLogFolderOnly)
{
    FileLogger *logger = FileLogger::instance();
    logger->initSessionBased();
    {
        const HandlerGuard guard(Lzk::log2File);
        qWarning("exported line");
    }
    touch(logPath(dayFileName(1)));
    ASSERT_TRUE(m_logDir.mkdir("nested"));
    touch(logPath("nested/inner.log"));

    const QString zipPath = m_appData.filePath("logs.zip");
    ASSERT_TRUE(logger->exportLogsToZipfile(zipPath));

    QuaZip zip(zipPath);
    ASSERT_TRUE(zip.open(QuaZip::mdUnzip));
    QStringList names = zip.getFileNameList();
    names.sort();
    QStringList expected = {"session.log", dayFileName(1)};
    expected.sort();
    EXPECT_EQ(names, expected);

    ASSERT_TRUE(zip.setCurrentFile("session.log"));
    QuaZipFile entry(&zip);
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    EXPECT_EQ(entry.readAll(), readAll(logPath("session.log")));
    entry.close();
    zip.close();

    // A target that cannot be written is reported.
    touch(m_appData.filePath("plainfile"));
    EXPECT_FALSE(logger->exportLogsToZipfile(m_appData.filePath("plainfile/logs.zip")));
}

TEST_F(FileLoggerTest, fatalMessageIsWrittenBeforeTheAbort)
{
    // Forked without exec, so the child writes into this test's folder.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "fast");
    FileLogger::instance()->initSessionBased();
    EXPECT_DEATH(
        {
            qInstallMessageHandler(Lzk::log2File);
            qFatal("last words");
        },
        "");
    GTEST_FLAG_SET(death_test_style, style);
    const QStringList lines = linesOf(logPath("session.log"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines.first().mid(12), "  [Fatal]     last words");
}

// The logger's first use creates its folder. A logger never ends the program: when that
// fails, messages are dropped after one warning on the console.
TEST(FileLoggerDeathTest, logFolderThatCannotBeMadeDropsMessagesWithOneWarning)
{
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // a fresh process without a logger
    const QTemporaryDir tmp;
    touch(tmp.filePath("file"));
    EXPECT_EXIT(
        {
            Lzk::setAppDataDir(tmp.filePath("file"));
            qInstallMessageHandler(Lzk::log2File);
            std::fprintf(stderr, "start\n");
            qWarning("first message");
            FileLogger::instance()->initCircular();
            qWarning("second message");
            std::fprintf(stderr, "still running\n");
            std::exit(0);
        },
        testing::ExitedWithCode(0),
        "start\nLog folder [^\n]*/file/logs cannot be created; log messages are dropped\n"
        "still running");
    GTEST_FLAG_SET(death_test_style, style);
}

TEST(ConsoleLog, levelSourceFileAndMessageInColumns)
{
    struct Case
    {
        QtMsgType type;
        const char *file;
        std::string expected;
    };
    const Case cases[] = {
        {QtWarningMsg,
         "/src/base/files/fileutils.cpp",
         "[Warning]  fileutils.cpp             hello\n"},
        {QtInfoMsg, "relative.cpp", "[Info]     relative.cpp              hello\n"},
        {QtDebugMsg, nullptr, "[Debug]                              hello\n"},
        {QtCriticalMsg,
         "a/very_long_source_file_name_here.cpp",
         "[Critical] very_long_source_file_name_here.cpp hello\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        const QMessageLogContext context(c.file, 1, "f", "default");
        testing::internal::CaptureStdout();
        Lzk::log2Stdout(c.type, context, QStringLiteral("hello"));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.expected);
        testing::internal::CaptureStderr();
        Lzk::log2Console(c.type, context, QStringLiteral("hello"));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.expected);
    }
}
