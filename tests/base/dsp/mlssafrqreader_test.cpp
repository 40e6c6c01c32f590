#include "testfiles.h"

#include <base/dsp/files/mlssafrqreader.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

using namespace Lzk;
using Lzk::TestFiles::FileBytes;

namespace {

FileBytes
frqHeader(float stepKHz, std::int32_t points, std::int32_t tag = MlssaFrqReader::IdentificationTag)
{
    return FileBytes().put(0, tag).put(4, stepKHz).put(8, points);
}

} // namespace

TEST(MlssaFrqReader, readsGridAndScaledPoints)
{
    const QTemporaryDir dir;
    FileBytes file = frqHeader(0.0029296875f, 8193);
    for (std::size_t i = 0; i < 8193; ++i)
        file.put(12 + 8 * i, float(i)).put(16 + 8 * i, -2.0f * float(i));
    const std::string path = TestFiles::writeFile(dir, "full.frq", file.bytes());

    MlssaFrqReader reader(path);
    EXPECT_EQ(reader.meta().f, 48000.0);
    EXPECT_EQ(reader.meta().n, 8193u);
    EXPECT_DOUBLE_EQ(reader.meta().omegaStep, 48000.0 * std::numbers::pi / 8192.0);
    const std::vector<std::complex<float>> channel = reader.readNextChannel();
    ASSERT_EQ(channel.size(), 8193u);
    EXPECT_EQ(channel[0], std::complex<float>(0.0f, 0.0f));
    EXPECT_EQ(channel[1000], std::complex<float>(1000.0f * 0.001f, -2000.0f * 0.001f));
    // The file has one channel only.
    EXPECT_THROW(reader.readNextChannel(), MlssaReadError);
}

TEST(MlssaFrqReader, rateOfLongFilesDoesNotOverflow)
{
    // 2000·(N−1) passes 2^31 here; the rate must still be step·2000·(N−1).
    const std::int32_t points = 1'100'001;
    const QTemporaryDir dir;
    const std::string path = TestFiles::writeFile(
        dir, "long.frq", frqHeader(0.02f, points).resize(12 + 8 * std::size_t(points)).bytes());
    MlssaFrqReader reader(path);
    EXPECT_NEAR(reader.meta().f, 0.02 * 2000.0 * 1'100'000.0, 10.0);
    EXPECT_EQ(reader.meta().n, std::uint64_t(points));
}

TEST(MlssaFrqReader, badFilesAreRefused)
{
    const QTemporaryDir dir;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    TestFiles::expectReadErrors<MlssaFrqReader, MlssaReadError>(
        dir,
        {
            {"empty", "", "Failed to read MLSSA FRQ header: the file has only 0 bytes."},
            {"short header",
             frqHeader(0.1f, 17).resize(10).bytes(),
             "Failed to read MLSSA FRQ header: the file has only 10 bytes."},
            {"wrong tag",
             frqHeader(0.1f, 17, 17186).resize(12 + 8 * 17).bytes(),
             "Wrong IdentificationTag."},
            {"zero step",
             frqHeader(0.0f, 17).resize(12 + 8 * 17).bytes(),
             "Failed to read MLSSA FRQ header."},
            {"negative step",
             frqHeader(-1.0f, 17).resize(12 + 8 * 17).bytes(),
             "Failed to read MLSSA FRQ header."},
            {"NaN step",
             frqHeader(nan, 17).resize(12 + 8 * 17).bytes(),
             "Failed to read MLSSA FRQ header."},
            {"step times count beyond float",
             frqHeader(3e38f, 17).resize(12 + 8 * 17).bytes(),
             "Failed to read MLSSA FRQ header."},
            {"no points", frqHeader(0.1f, 0).bytes(), "Failed to read MLSSA FRQ header."},
            {"negative count", frqHeader(0.1f, -5).bytes(), "Failed to read MLSSA FRQ header."},
            {"one point",
             frqHeader(0.1f, 1).resize(20).bytes(),
             "Failed to read MLSSA FRQ header."},
            {"count above limit",
             frqHeader(0.1f, std::numeric_limits<std::int32_t>::max()).bytes(),
             "Failed to read MLSSA FRQ header: 2147483647 points exceed the limit of 10000000."},
            {"header only",
             frqHeader(0.0029296875f, 8193).bytes(),
             "MLSSA FRQ file is truncated: 8193 points need 65544 bytes of data, the file has 0."},
            {"last point short",
             frqHeader(0.1f, 17).resize(12 + 8 * 17 - 1).bytes(),
             "MLSSA FRQ file is truncated: 17 points need 136 bytes of data, the file has 135."},
        });
    EXPECT_EQ((TestFiles::readError<MlssaFrqReader, MlssaReadError>(
                  dir.filePath("missing.frq").toStdString())),
              "Could not open " + dir.filePath("missing.frq").toStdString() + ".");
}
