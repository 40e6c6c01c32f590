#include <domain/firmware/firmwarecrypt.h>
#include <domain/firmware/firmwarerepositoryuniversal.h>
#include <domain/firmware/keysettings.h>

#include <tests/base/firmware/indexfixture.h>

using Lzk::FirmwareVersionNumber;
using Lzl::FirmwareRepositoryUniversal;
using Lzl::PresetLibraryType;

namespace {

using FwId = FirmwareRepositoryUniversal::FwId;

constexpr FirmwareVersionNumber InvalidVersion{-1, -1, -1, -1};

const char MissingPart[] = "misses at least one part of naming scheme "
                           "\"<name>-<vendorId>-<variantId>-v<version>.sfwu\". Ignoring.";
const char Disobeys[]
    = "doesn't obey naming scheme \"<name>-<vendorId>-<firmwareId>-v<version>.sfwu\". Ignoring.";

class FirmwareIndex : public IndexFixture
{
protected:
    QString libDir() const { return m_tmp.filePath(QStringLiteral("lib")); }
    void addLibraryFile(const QString &name) const
    {
        QDir().mkpath(libDir());
        ZkTest::writeFile(libDir() + QLatin1Char('/') + name);
    }
};

} // namespace

TEST_F(FirmwareIndex, readsFirmwareAndBootloaderNames)
{
    // Each file alone in the folder; the device asks for (vendor, variant) through variant - 1.
    struct Case
    {
        const char *name;
        int vendor; // 0: not indexed as firmware
        int variant;
        FirmwareVersionNumber version;
        const char *warning; // nullptr: no warning
    };
    const Case cases[] = {
        {"fw_special-0x1B-10-v1.2.1.4.sfwu", 0x1B, 10, {1, 2, 1, 4}, nullptr},
        {"x-0x01-5-v1.2.1.4.SFWU", 1, 5, {1, 2, 1, 4}, nullptr},
        {"x - 0x01 - 5 - v1.2.1.4.sfwu", 1, 5, {1, 2, 1, 4}, nullptr},
        {"x-0x01-5-V1.2.1.4.sfwu", 1, 5, {1, 2, 1, 4}, nullptr},
        {"x-1b-5-v3.0.0.0.sfwu", 0x1B, 5, {3, 0, 0, 0}, nullptr},
        {"free-name-with-dashes-0xFE-7-v0.0.0.1.sfwu", 0xFE, 7, {0, 0, 0, 1}, nullptr},
        {"readme.txt", 0, 0, {}, MissingPart},
        {"a-0x01-v1.0.0.0.sfwu", 0, 0, {}, MissingPart},
        {"x-0x01-5-v1.0.0.0.sfwu.bak", 0, 0, {}, MissingPart},
        {"x-0x01-5-1.2.1.4.sfwu", 0, 0, {}, Disobeys},
        {"x-0x01-5-v1.2.1.sfwu", 0, 0, {}, Disobeys},
        {"x-0x01-5-v1.-2.1.4.sfwu", 0, 0, {}, Disobeys},
        {"x-0x00-5-v1.0.0.0.sfwu", 0, 0, {}, Disobeys},
        {"x-0xFF-5-v1.0.0.0.sfwu", 0, 0, {}, Disobeys},
        {"x-BL-135-v0.1.0.0.sfwu", 0, 0, {}, Disobeys},
        {"x-0x01-five-v1.0.0.0.sfwu", 0, 0, {}, Disobeys},
        {"x-0x01-4294967301-v1.0.0.0.sfwu", 0, 0, {}, Disobeys},
        {"universal-bl-135-v0.1.0.0.sfwu", 0, 0, {}, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        const auto dir = folderWithFile(name);
        ZkTest::LogCapture capture;
        const FirmwareRepositoryUniversal index(dir->path(), QString());
        const QStringList warnings = messagesOf(capture, QtWarningMsg);
        if (c.warning) {
            ASSERT_EQ(warnings.size(), 1);
            EXPECT_EQ(
                warnings.first(),
                QStringLiteral("Firmware file \"%1\" %2").arg(name, QLatin1String(c.warning)));
        } else {
            EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
        }

        EXPECT_EQ(index.empty(), c.vendor == 0);
        if (c.vendor != 0) {
            const Lzk::DeviceData device = makeDevice(c.vendor, 1, c.variant - 1);
            EXPECT_EQ(index.versionNumber(device), c.version);
            EXPECT_EQ(index.filename(device), QDir(dir->path()).absoluteFilePath(name));
        }
    }
}

TEST_F(FirmwareIndex, logsWhatItIndexes)
{
    addFirmwareFile("fw-0x1B-10-v1.2.1.4.sfwu");
    addFirmwareFile("universal-bl-135-v0.1.0.0.sfwu");
    addLibraryFile("lib-t0-v7.plib");
    ZkTest::LogCapture capture;
    const FirmwareRepositoryUniversal index(fwDir(), libDir());
    EXPECT_EQ(messagesOf(capture, QtDebugMsg),
              QStringList({
                  R"(Indexing firmware file "fw-0x1B-10-v1.2.1.4.sfwu" (Version: "1.2.1.4" , )"
                  R"(vendorId: "0x1B" , variantId: 10 ))",
                  R"(Indexing bootloader file "universal-bl-135-v0.1.0.0.sfwu" (Version: )"
                  R"("0.1.0.0" , typeId: 135 ))",
                  R"(Indexing PresetLIb file "lib-t0-v7.plib" version = 7)",
              }));
}

TEST_F(FirmwareIndex, skipsHiddenFilesFoldersAndMissingDirectories)
{
    addFirmwareFile(".x-0x01-5-v1.0.0.0.sfwu");
    ASSERT_TRUE(QDir(fwDir()).mkdir("y-0x01-5-v1.0.0.0.sfwu"));
    ZkTest::LogCapture capture;
    const FirmwareRepositoryUniversal index(fwDir(), m_tmp.filePath("absent"));
    const FirmwareRepositoryUniversal resources(QStringLiteral(":/vendor/firmware"), QString());
    EXPECT_TRUE(index.empty());
    EXPECT_TRUE(resources.empty());
    EXPECT_TRUE(capture.messages().isEmpty());
}

TEST_F(FirmwareIndex, keepsTheNewestContainerPerFirmware)
{
    addFirmwareFile("a-0x01-5-v1.2.1.4.sfwu");
    addFirmwareFile("b-0x01-5-v1.0.3.17.sfwu");
    addFirmwareFile("c-0x01-6-v1.0.0.0.sfwu");
    addFirmwareFile("D-0x01-6-v2.0.0.0.sfwu");
    addFirmwareFile("e-0x01-7-v1.0.0.0.sfwu");
    addFirmwareFile("f-0x01-7-v1.0.0.0.sfwu");
    ZkTest::LogCapture capture;
    const FirmwareRepositoryUniversal index(fwDir(), QString());

    const QString surplus = QStringLiteral("Found surplus firmware file for vendorId= \"0x01\" , "
                                           "variantId= %1 ... using the one with highest version "
                                           "number");
    EXPECT_EQ(messagesOf(capture, QtWarningMsg),
              QStringList({surplus.arg(5), surplus.arg(6), surplus.arg(7)}));

    struct Case
    {
        int variant;
        FirmwareVersionNumber version;
        const char *file;
    };
    const Case cases[] = {
        {5, {1, 2, 1, 4}, "a-0x01-5-v1.2.1.4.sfwu"}, // the older second file is dropped
        {6, {2, 0, 0, 0}, "D-0x01-6-v2.0.0.0.sfwu"}, // order ignores case
        {7, {1, 0, 0, 0}, "f-0x01-7-v1.0.0.0.sfwu"}, // equal versions: the later name wins
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.variant);
        const Lzk::DeviceData device = makeDevice(1, 1, c.variant - 1);
        EXPECT_EQ(index.versionNumber(device), c.version);
        EXPECT_EQ(index.filename(device), fwPath(c.file));
    }
    const Lzk::DeviceData unknown = makeDevice(2, 1, 4);
    EXPECT_EQ(index.versionNumber(unknown), InvalidVersion);
    EXPECT_TRUE(index.filename(unknown).isNull());
}

TEST(FirmwareRepositoryUniversal, mapsDevicesToTheirFirmware)
{
    struct Case
    {
        int vendor;
        int type;
        int variant;
        FwId id;
    };
    const Case cases[] = {
        {12, 130, 4, {Lzk::VendorId(1), 5}},
        {51, 130, 4, {Lzk::VendorId(1), 5}},
        {47, 273, 0, {Lzk::VendorId(18), 100}},
        {3, 130, 11, {Lzk::VendorId(3), 9}},
        {3, 130, 12, {Lzk::VendorId(3), 10}},
        {3, 130, 13, {Lzk::VendorId(3), 14}},
        {9, 154, 3, {Lzk::VendorId(9), 203}},
        {1, 176, 11, {Lzk::VendorId(1), 211}},
        {1, 177, 2, {Lzk::VendorId(1), 302}},
        {18, 273, 12, {Lzk::VendorId(18), 112}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.vendor << "/" << c.type << "/" << c.variant);
        const FwId id = FirmwareRepositoryUniversal::fwIdByDeviceData(
            makeDevice(c.vendor, c.type, c.variant));
        EXPECT_EQ(Lzk::toInt(id.vendorId), Lzk::toInt(c.id.vendorId));
        EXPECT_EQ(id.variantId, c.id.variantId);
    }

    const std::pair<int, int> bootloaderTypes[] = {
        {128, 135},
        {130, 135},
        {134, 134},
        {137, 137},
        {154, 154},
        {157, 135},
        {176, 273},
        {273, 273},
        {177, 177},
        {64, 64},
    };
    for (const auto &[type, blType] : bootloaderTypes) {
        SCOPED_TRACE(type);
        EXPECT_EQ(FirmwareRepositoryUniversal::blDtiByDeviceData(makeDevice(1, type, 0)), blType);
    }
}

TEST(FirmwareRepositoryUniversal, ordersFirmwareIdsByVendorThenVariant)
{
    const FwId low{Lzk::VendorId(1), 300};
    const FwId high{Lzk::VendorId(200), -1};
    EXPECT_LT(low, high);
    EXPECT_LT((FwId{Lzk::VendorId(200), -5}), high);
}

TEST_F(FirmwareIndex, decidesBootloaderUpdates)
{
    addFirmwareFile("a-bl-273-v0.2.0.0.sfwu");
    addFirmwareFile("b-bl-273-v0.3.0.1.sfwu");
    addFirmwareFile("c-bl-134-v0.5.0.0.sfwu");
    addFirmwareFile("d-bl-134-v0.5.0.2.sfwu");
    const FirmwareRepositoryUniversal index(fwDir(), QString());
    const Lzk::AbstractBootloaderRepository &repo = index;
    EXPECT_TRUE(index.empty());

    struct Case
    {
        int type;
        FirmwareVersionNumber required;
        FirmwareVersionNumber current;
        bool update;
        const char *file; // blFilename(required); nullptr for none
    };
    const Case cases[] = {
        {273, {0, 3, 0, 0}, {0, 3, 0, 0}, true, "b-bl-273-v0.3.0.1.sfwu"},
        {176, {0, 3, 0, 0}, {0, 3, 0, 0}, true, "b-bl-273-v0.3.0.1.sfwu"},
        {273, {0, 3, 0, 1}, {0, 3, 0, 1}, false, "b-bl-273-v0.3.0.1.sfwu"},
        {273, {0, 3, 0, 0}, {0, 2, 0, 0}, true, "b-bl-273-v0.3.0.1.sfwu"},
        {273, {0, 2, 0, 7}, {0, 2, 0, 0}, false, "a-bl-273-v0.2.0.0.sfwu"},
        {273, {0, 4, 0, 0}, {0, 4, 0, 0}, false, nullptr},
        // Two files share 0.5.0: the later one is found first.
        {134, {0, 5, 0, 0}, {0, 5, 0, 0}, true, "d-bl-134-v0.5.0.2.sfwu"},
        {134, {0, 5, 0, 0}, {0, 5, 0, 2}, false, "d-bl-134-v0.5.0.2.sfwu"},
        // Type 130 boots through the loaders of 135; none are indexed.
        {130, {0, 3, 0, 0}, {0, 3, 0, 0}, false, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.required.toString().toStdString()
                                        << " / " << c.current.toString().toStdString());
        const Lzk::DeviceData device = makeDevice(1, c.type, 0);
        EXPECT_EQ(repo.blUpdateRequired(device, c.required, c.current), c.update);
        const QString file = repo.blFilename(device, c.required);
        if (c.file)
            EXPECT_EQ(file, fwPath(c.file));
        else
            EXPECT_TRUE(file.isNull());
    }
}

TEST_F(FirmwareIndex, filesPresetLibrariesByType)
{
    addLibraryFile("a-t0-v7.plib");
    addLibraryFile("b-t0-v3.plib");
    addLibraryFile("old-t0-v9.plib.bak");
    addLibraryFile("t0-v5.plib");
    addLibraryFile("Vendor Lib-T2-V4.PLIB");
    addLibraryFile("x-t3-v99999999999.plib");
    ZkTest::LogCapture capture;
    const FirmwareRepositoryUniversal index(fwDir(), libDir());

    const QStringList warnings = messagesOf(capture, QtWarningMsg);
    ASSERT_EQ(warnings.size(), 2);
    EXPECT_TRUE(warnings[0].startsWith(R"(PresetLib file "old-t0-v9.plib.bak" does not match)"));
    EXPECT_TRUE(warnings[1].startsWith(R"(PresetLib file "t0-v5.plib" does not match pattern)"));
    EXPECT_TRUE(warnings[1].endsWith(" . Ignoring.")) << warnings[1].toStdString();

    struct Case
    {
        int type;
        std::optional<int> version;
        const char *file;
    };
    const Case cases[] = {
        {0, 3, "b-t0-v3.plib"}, // replaces a-t0-v7 although older
        {2, 4, "Vendor Lib-T2-V4.PLIB"},
        {3, 0, "x-t3-v99999999999.plib"}, // too large for an int
        {1, std::nullopt, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        const auto type = PresetLibraryType(c.type);
        EXPECT_EQ(index.versionNumberPresetLib(type), c.version);
        if (c.file)
            EXPECT_EQ(index.filenamePresetLib(type), libDir() + '/' + c.file);
        else
            EXPECT_TRUE(index.filenamePresetLib(type).isNull());
    }
    // Libraries are no firmware.
    EXPECT_TRUE(index.empty());
}

TEST_F(FirmwareIndex, decryptsAnIndexedContainer)
{
    QByteArray key;
    QByteArray pattern;
    for (int i = 0; i < 32; ++i) {
        key.append(char(i * 3));
        pattern.append(char(200 - i));
    }
    const QString keyFile = m_tmp.filePath("keys.ini");
    ZkTest::writeFile(keyFile,
                      "[Encryption]\nFirmwareKey=\"" + key.toBase64() + "\"\nFilePassword=p\n"
                          + "FirmwareCheckPattern=" + pattern.toHex() + "\n");
    Lzl::setKeySettingsFile(keyFile);

    QByteArray body;
    for (int i = 0; i < 3000; ++i)
        body.append(char(i % 251));
    const QByteArray container
        = ")ZPR)FWE" + QByteArray(8, '\0') + pattern + Lzl::encryptFw(body, key, pattern.left(16));
    addFirmwareFile("zpr-0x01-5-v2.0.0.0.sfwu", container);

    const FirmwareRepositoryUniversal index(fwDir(), QString());
    QFile file(index.filename(makeDevice(1, 130, 4)));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const Lzk::AbstractBootloaderRepository &repo = index;
    const QByteArray image = repo.decrypt(file.readAll());
    EXPECT_EQ(image.left(8), ")ZPR)FWU");
    EXPECT_EQ(image.mid(8), body);

    QByteArray otherPattern = container;
    otherPattern[20] = char(otherPattern[20] ^ 1);
    EXPECT_TRUE(repo.decrypt(otherPattern).isEmpty());
}
