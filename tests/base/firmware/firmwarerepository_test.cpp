#include "indexfixture.h"

#include <base/firmware/firmwarerepository.h>

using Lzk::FirmwareRepository;
using Lzk::FirmwareVersionNumber;

namespace {

using FirmwareIndexByType = IndexFixture;

} // namespace

TEST_F(FirmwareIndexByType, readsNamesWithTypeIdAndVersion)
{
    const QString missing
        = QStringLiteral("Firmware file \"%1\" misses at least one part of naming scheme "
                         "\"<name>-<typeId>-<version>.sfwu\". Ignoring.");
    const QString disobeys = QStringLiteral(
        "Firmware file \"%1\" doesn't obey naming scheme \"<name>-<typeId>-<version>.sfwu\". "
        "Ignoring.");
    struct Case
    {
        const char *name;
        bool acceptFwu;
        int type; // 0: not indexed as firmware
        FirmwareVersionNumber version;
        const QString *critical;
    };
    const Case cases[] = {
        {"x-130-1.2.3.4.sfwu", false, 130, {1, 2, 3, 4}, nullptr},
        {"long-free-name-130-1.2.3.4.sfwu", false, 130, {1, 2, 3, 4}, nullptr},
        {"x-130-1.2.3.4.fwu", true, 130, {1, 2, 3, 4}, nullptr},
        {"x-130-1.2.3.4.fwu", false, 0, {}, &missing},
        {"x-130-1.2.3.4.SFWU", false, 0, {}, &missing},
        {"x-1.2.3.4.sfwu", false, 0, {}, &missing},
        {"x-abc-1.2.3.4.sfwu", false, 0, {}, &disobeys},
        {"x-130-v1.2.3.4.sfwu", false, 0, {}, &disobeys},
        {"x-130-1.2.3.sfwu", false, 0, {}, &disobeys},
        {"x-bl-0.1.0.0.sfwu", false, 0, {}, &disobeys},
        {"x-135bl-0.1.0.0.sfwu", false, 0, {}, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        const auto dir = folderWithFile(name);
        ZkTest::LogCapture capture;
        const FirmwareRepository index(dir->path(), c.acceptFwu);
        const QStringList criticals = messagesOf(capture, QtCriticalMsg);
        if (c.critical)
            EXPECT_EQ(criticals, QStringList{c.critical->arg(name)});
        else
            EXPECT_TRUE(criticals.isEmpty()) << criticals.join('\n').toStdString();

        const Lzk::DeviceData device = makeDevice(1, c.type, 0);
        if (c.type != 0) {
            EXPECT_EQ(index.versionNumber(device), c.version);
            EXPECT_EQ(index.filename(device), QDir(dir->path()).absoluteFilePath(name));
        } else {
            EXPECT_EQ(index.versionNumber(makeDevice(1, 130, 0)), FirmwareVersionNumber());
            EXPECT_TRUE(index.filename(makeDevice(1, 130, 0)).isNull());
        }
    }
}

TEST_F(FirmwareIndexByType, keepsTheNewestAndAsksTheDeviceFunction)
{
    addFirmwareFile("a-130-1.2.0.0.sfwu");
    addFirmwareFile("b-130-1.1.0.0.sfwu");
    addFirmwareFile("c-273-3.0.0.0.sfwu");
    addFirmwareFile("d-273bl-0.3.0.1.sfwu");
    addFirmwareFile("e-273bl-0.2.0.0.sfwu");
    ZkTest::LogCapture capture;
    FirmwareRepository index(fwDir(), false);
    EXPECT_EQ(messagesOf(capture, QtWarningMsg),
              QStringList{"Found surplus firmware file for typeId 130 ... using the one with "
                          "highest version number"});
    EXPECT_TRUE(messagesOf(capture, QtDebugMsg)
                    .contains(R"(Indexing bootloader file "d-273bl-0.3.0.1.sfwu" (Version: )"
                              R"("0.3.0.1" , typeId: 273 ))"));

    const Lzk::DeviceData device = makeDevice(1, 130, 0);
    EXPECT_EQ(index.versionNumber(device), FirmwareVersionNumber(1, 2, 0, 0));
    EXPECT_EQ(index.filename(device), fwPath("a-130-1.2.0.0.sfwu"));
    // By device type, type 130 has no boot loader indexed.
    EXPECT_FALSE(index.blUpdateRequired(device, {0, 3, 0, 0}, {0, 3, 0, 0}));

    index.setTypeIdFunction([](const Lzk::DeviceData &) { return 273; });
    EXPECT_EQ(index.versionNumber(device), FirmwareVersionNumber(3, 0, 0, 0));
    EXPECT_EQ(index.filename(device), fwPath("c-273-3.0.0.0.sfwu"));
    EXPECT_TRUE(index.blUpdateRequired(device, {0, 3, 0, 0}, {0, 3, 0, 0}));
    EXPECT_FALSE(index.blUpdateRequired(device, {0, 3, 0, 1}, {0, 3, 0, 1}));
    EXPECT_EQ(index.blFilename(device, {0, 3, 0, 0}), fwPath("d-273bl-0.3.0.1.sfwu"));
    EXPECT_TRUE(index.blFilename(device, {0, 4, 0, 0}).isNull());

    // It knows no encrypted containers.
    EXPECT_TRUE(index.decrypt(QByteArray(64, 'x')).isEmpty());
}
