#include <base/files/fileutils.h>
#include <base/files/wintaskbarbutton.h>

#include <gtest/gtest.h>

#include <QEvent>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace Lzk;

TEST(AppDataDir, overrideAndPlatformLocation)
{
    const QString platform = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    EXPECT_EQ(appDataDir().path(), QDir(platform).path());

    const QTemporaryDir tmp;
    const QString missing = tmp.filePath("not/created");
    setAppDataDir(missing);
    EXPECT_EQ(appDataDir().path(), missing);
    EXPECT_FALSE(QFileInfo::exists(missing));

    setAppDataDir(QString());
    EXPECT_EQ(appDataDir().path(), QDir(platform).path());
}

TEST(AppDataDir, takenFromTheEnvironmentAsUtf8)
{
    const QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("Zelkora Daten äö"));
    qputenv("ZKS_APPDATA_DIR", path.toUtf8());
    setAppDataDirFromEnvironment();
    qunsetenv("ZKS_APPDATA_DIR");
    EXPECT_EQ(appDataDir().path(), path);
    setAppDataDir(QString());
}

TEST(AppDataDir, subDirIsCreatedWithItsParents)
{
    const QTemporaryDir tmp;
    const QString base = tmp.filePath("fresh/appdata");
    setAppDataDir(base);
    const QDir logs = appDataSubDir("logs");
    EXPECT_EQ(logs.path(), base + "/logs");
    EXPECT_TRUE(QFileInfo(base + "/logs").isDir());
    EXPECT_EQ(appDataSubDir("logs").path(), logs.path());
    EXPECT_TRUE(appDataSubDir("rescue/dev").exists());
    setAppDataDir(QString());
}

TEST(AppDataDirDeathTest, subDirThatCannotBeCreatedIsFatal)
{
    const QTemporaryDir tmp;
    QFile blocker(tmp.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    setAppDataDir(blocker.fileName());
    EXPECT_DEATH(appDataSubDir("logs"), "Failed to create AppData sub dir");
    setAppDataDir(QString());
}

TEST(MakeSafeFileName, replacesWhatFileSystemsReject)
{
    struct Case
    {
        QString input;
        QString expected;
    };
    const Case cases[] = {
        {"a:b/c?d", "a_b_c_d"},
        {R"(<>"\|*)", "______"},
        {"Channel\t1", "Channel 1"},
        {"  padded  name \n", "padded name"},
        {QString("x") + QChar(1) + "y" + QChar(127), "x_y_"},
        {"...", "..."},
        {".hidden", ".hidden"},
        {"Größe €", "Größe €"},
        {"   ", ""},
        {"", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        EXPECT_EQ(makeSafeFileName(c.input), c.expected);
    }
}

TEST(MakePathSuggestion, directoryOfThePathAndSafeName)
{
    const QTemporaryDir tmp;
    const QString dir = tmp.path();
    QFile file(dir + "/existing.txt");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    struct Case
    {
        QString path;
        QString baseName;
        QString suffix;
        QString expected;
    };
    const Case cases[] = {
        {dir, "Channel 1", "x", dir + "/Channel 1.x"},
        {dir + "/existing.txt", "Out", "csv", dir + "/Out.csv"},
        {dir + "/missing/file.txt", "Out", "csv", dir + "/missing/Out.csv"},
        {dir, "a/b", "xml", dir + "/a_b.xml"},
        {dir, "trailing ", "xml", dir + "/trailing .xml"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        EXPECT_EQ(makePathSuggestion(c.path, c.baseName, c.suffix), c.expected);
    }
}

TEST(StdFilename, decomposedUtf8)
{
    EXPECT_EQ(stdFilename(QStringLiteral("Mä.txt")), std::string("Ma\xCC\x88.txt"));
    EXPECT_EQ(stdFilename(QStringLiteral("plain")), std::string("plain"));
}

TEST(CreateMail, attachmentIsNotSupportedHere)
{
    EXPECT_FALSE(createMailWithAttachment("a@b.c", "s", "b", QFileInfo("x.log")));
}

TEST(WinTaskbarButton, keepsValueWithinItsRange)
{
    WinTaskbarButton button(nullptr);
    EXPECT_EQ(button.progressMinimum(), 0);
    EXPECT_EQ(button.progressMaximum(), 100);

    button.setProgressValue(150);
    EXPECT_EQ(button.progressValue(), 100);
    button.setProgressValue(-3);
    EXPECT_EQ(button.progressValue(), 0);

    button.setProgressValue(50);
    button.setProgressRange(10, 5);
    EXPECT_EQ(button.progressMinimum(), 10);
    EXPECT_EQ(button.progressMaximum(), 10);
    EXPECT_EQ(button.progressValue(), 10);

    button.setProgressRange(0, 200);
    EXPECT_EQ(button.progressValue(), 10); // inside the new range, kept

    button.setProgressState(WinProgressState::Stopping);
    EXPECT_EQ(button.progressState(), WinProgressState::Stopping);
    EXPECT_FALSE(button.eventFilter(&button, nullptr));
    EXPECT_GE(WinTaskbarEvent::TaskbarButtonCreated, int(QEvent::User));
    EXPECT_TRUE(QMetaType::fromName("Lzk::WinProgressState").isValid());
}
