#include "testfamily.h"

#include <base/binary/binaryconverter.h>
#include <base/binary/binaryerrors.h>
#include <base/binary/binaryfileimportexport.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <tests/support/exceptionmessage.h>
#include <tests/support/tempfiles.h>

using namespace Lzk;

using ZkTest::readFile;
using ZkTest::writeFile;

TEST(BinaryFileImportExport, exportedFileImportsBack)
{
    const TestMapperFactory factory;
    const BinaryFileImportExport io(&factory);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("main.bin"));
    const auto preset = factory.makePreset({-3.0, 6.5});
    io.exportToFile(*preset, path);
    EXPECT_EQ(readFile(path), BinaryConverter(&factory).convertPresetToBinary(*preset));
    const auto back = io.importFromFile(path);
    EXPECT_EQ(back->deviceItem()->child(u"output", 1)->childData(u"gain", 0).toDouble(), 6.5);
}

TEST(BinaryFileImportExport, failedConversionKeepsTheOldFile)
{
    const TestMapperFactory factory;
    const BinaryFileImportExport io(&factory);
    QTemporaryDir dir;
    const auto preset = factory.makePreset({0.0});
    preset->setPresetTypeId(PresetTypeId{2000});
    for (const bool cText : {false, true}) {
        SCOPED_TRACE(cText);
        const QString path = dir.filePath(QStringLiteral("keep.bin"));
        writeFile(path, "previous");
        if (cText)
            EXPECT_THROW(io.exportToCFile(*preset, path, true), TreeExportFailure);
        else
            EXPECT_THROW(io.exportToFile(*preset, path), TreeExportFailure);
        EXPECT_EQ(readFile(path), QByteArray("previous"));
    }
}

TEST(BinaryFileImportExport, fileErrorsAreReported)
{
    const TestMapperFactory factory;
    const BinaryFileImportExport io(&factory);
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("missing.bin"));
    const QString missingError
        = ZkTest::messageOf<TreeImportFailure>([&] { io.importFromFile(missing); });
    EXPECT_TRUE(missingError.startsWith(QStringLiteral("Cannot read \"%1\"").arg(missing)))
        << missingError.toStdString();
    const QString unwritable = dir.filePath(QStringLiteral("no-such-dir/out.bin"));
    EXPECT_THROW(io.exportToFile(*factory.makePreset({0.0}), unwritable), TreeExportFailure);
    EXPECT_THROW(io.exportToCFile(*factory.makePreset({0.0}), unwritable, false),
                 TreeExportFailure);

    // An empty file is read, and refused as an image.
    const QString empty = dir.filePath(QStringLiteral("empty.bin"));
    writeFile(empty, QByteArray());
    EXPECT_THROW_MESSAGE(io.importFromFile(empty),
                         TreeImportFailure,
                         QStringLiteral("Filesize too small (0, expected >60)"));
}

TEST(BinaryFileImportExport, cArrayText)
{
    const QByteArray nine = QByteArray::fromHex("010203040506070809");
    EXPECT_EQ(BinaryFileImportExport::cArrayText(nine, true),
              QByteArray("unsigned int array[] = {\n"
                         "0x04030201 ,0x08070605 ,0x09 ,"
                         "}; \n\n unsigned long array_length = 0x00000003;\n\n"
                         " #define ARRAY_LENGTH 0x00000003\n\n"));
    EXPECT_EQ(BinaryFileImportExport::cArrayText(nine.left(6), false),
              QByteArray("unsigned int array[] = {\n"
                         "0x01020304 ,0x0506 ,"
                         "}; \n\n unsigned long array_length = 0x00000002;\n\n"
                         " #define ARRAY_LENGTH 0x00000002\n\n"));
    const QByteArray sixteen(16, '\xab');
    EXPECT_TRUE(BinaryFileImportExport::cArrayText(sixteen, true)
                    .contains("0xabababab ,\n}; \n\n unsigned long array_length = 0x00000004;"));
}

TEST(BinaryFileImportExport, cFileHoldsTheConvertedImage)
{
    const TestMapperFactory factory;
    const BinaryFileImportExport io(&factory);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("main.bin.c"));
    const auto preset = factory.makePreset({1.0});
    io.exportToCFile(*preset, path, true);
    EXPECT_EQ(readFile(path),
              BinaryFileImportExport::cArrayText(
                  BinaryConverter(&factory).convertPresetToBinary(*preset), true));
}
