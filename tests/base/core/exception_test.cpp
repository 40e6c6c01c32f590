#include <base/core/exception.h>
#include <base/presettree/treeitemerror.h>

#include <gtest/gtest.h>

#include <QFuture>
#include <QtConcurrent>

#include <memory>

using namespace Lzk;

TEST(Exception, emptyMessageGivesEmptyStringNotNull)
{
    const Exception e{QString()};
    ASSERT_NE(e.what(), nullptr);
    EXPECT_STREQ(e.what(), "");
}

TEST(Exception, nonAsciiMessageSurvivesUtf8RoundTrip)
{
    const QString text = QStringLiteral("Datei Größe äöü.zkx");
    const Exception e(text);
    EXPECT_EQ(QString::fromUtf8(e.what()), text);
}

TEST(Exception, configFileNotFoundMessage)
{
    const ConfigFileNotFoundError e(QStringLiteral("dir/model_config.json"));
    EXPECT_STREQ(e.what(),
                 "ConfigurationError: Couldn't parse \"dir/model_config.json\": "
                 "Failed to open config file");
}

TEST(Exception, messagesOfTheErrorClasses)
{
    struct Case
    {
        std::shared_ptr<Exception> error;
        const char *message;
    };
    const Case cases[] = {
        {std::make_shared<ConfigurationError>("config", "bad"),
         "ConfigurationError: Couldn't parse \"config\": bad"},
        {std::make_shared<TreeItemDataOutOfRange>(11, "eqtype"), "Illegal value 11 on item of tag eqtype"},
        {std::make_shared<IllegalItemData>(QVariant(2.5), "gain"),
         "Illegal data 2.5 (double) for item of tag gain."},
        {std::make_shared<IllegalItemData>(QVariant(), "gain"), "Illegal data  () for item of tag gain."},
        {std::make_shared<IllegalChildArraySizeError>(0, "device", "output", 1, 6),
         "Size 0 forbidden device > output, allowed range is 1..6"},
        {std::make_shared<ChildNotFoundError>("Device", "input"),
         "ChildNotFoundError: Device has not enough children named input"},
        {std::make_shared<FailedChildCreationError>("Device", "input", "Add not allowed."),
         "FailedChildCreationError: Device could not create input: Add not allowed."},
        {std::make_shared<PresetDescriptionError>("Base", "Duplicate definition of gain"),
         "PresetDescriptionError in Base: Duplicate definition of gain"},
        {std::make_shared<PresetSaveFailed>("a.xml"), "Failed to save preset \"a.xml\"."},
        {std::make_shared<TreeItemAddressError>("device/out put", "TIA parse error"),
         "Address \"device/out put\" invalid: TIA parse error"},
        {std::make_shared<ExtensionReplaceFailed>("size mismatch"),
         "Failed to replace extension: size mismatch."},
        {std::make_shared<IllegalDeviceName>(""), "Illegal device name \"\"."},
        // Placeholders in arguments are not expanded a second time.
        {std::make_shared<PresetDescriptionError>("%2", "x"), "PresetDescriptionError in %2: x"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_STREQ(c.error->what(), c.message);
        const std::unique_ptr<Exception> copy(c.error->clone());
        EXPECT_STREQ(copy->what(), c.message);
    }
}

TEST(Exception, raiseThrowsThePlainBaseType)
{
    const ChildNotFoundError original("Device", "input");
    bool caughtAsTreeItemError = false;
    bool caughtAsException = false;
    try {
        try {
            original.raise();
        } catch (const TreeItemError &) {
            caughtAsTreeItemError = true;
        }
    } catch (const Exception &e) {
        caughtAsException = true;
        EXPECT_STREQ(e.what(), original.what());
    }
    EXPECT_FALSE(caughtAsTreeItemError);
    EXPECT_TRUE(caughtAsException);
}

TEST(Exception, errorFromBackgroundComputationArrivesAsBaseWithSameMessage)
{
    QFuture<int> future = QtConcurrent::run([]() -> int {
        throw IllegalItemData(QVariant(7), QStringLiteral("delay"));
    });
    try {
        future.waitForFinished();
        FAIL() << "no exception";
    } catch (const TreeItemError &) {
        FAIL() << "derived class crossed the thread boundary";
    } catch (const Exception &e) {
        EXPECT_STREQ(e.what(), "Illegal data 7 (int) for item of tag delay.");
    }
}
