#include "testfiles.h"

#include <base/dsp/files/spkreader.h>
#include <base/dsp/files/spkwriter.h>

#include <gtest/gtest.h>

#include <QFile>

#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <tests/support/exceptionmessage.h>

using namespace Lzk;
using Lzk::TestFiles::FileBytes;

namespace {

std::vector<std::complex<float>> channelValues(std::size_t count, float scale)
{
    std::vector<std::complex<float>> values(count);
    for (std::size_t i = 0; i < count; ++i)
        values[i] = {scale * std::sin(0.01f * float(i)), -scale / float(i + 1)};
    return values;
}

bool sameBits(const std::vector<std::complex<float>> &a, const std::vector<std::complex<float>> &b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])) == 0;
}

std::string
headerWithPointCount(std::int32_t n, std::size_t size = 256, double sampleRateHz = 48000.0)
{
    return FileBytes(size).put(0, n).put(4, sampleRateHz).put<std::uint8_t>(14, 1).bytes();
}

std::unique_ptr<std::istream> streamOf(const std::string &bytes)
{
    return std::make_unique<std::istringstream>(bytes);
}

std::string readError(const std::string &bytes, bool readChannel)
{
    return TestFiles::errorText<SpkReadError>([&] {
        SpkReader reader(streamOf(bytes));
        if (readChannel)
            reader.readNextChannel();
    });
}

} // namespace

TEST(SpkFile, twoChannelsRoundTripBitForBit)
{
    const QTemporaryDir dir;
    const std::string path = dir.filePath("two.spk").toStdString();
    const SamplingMetaData grid = SamplingMetaData::standard(48000.0);
    const auto first = channelValues(8193, 1.0f);
    auto second = channelValues(8193, -3.5f);
    second[17] = {std::numeric_limits<float>::quiet_NaN(), -0.0f};
    second[18] = {std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::infinity()};
    {
        SpkWriter writer(path, grid, 2);
        writer.write(first);
        writer.write(second);
    }
    const std::string bytes = TestFiles::readFile(path);
    ASSERT_EQ(bytes.size(), 131344u);
    EXPECT_EQ(bytes[14], 2);

    SpkReader reader(path);
    EXPECT_EQ(reader.meta(), grid);
    EXPECT_EQ(reader.channels(), 2);
    EXPECT_TRUE(sameBits(reader.readNextChannel(), first));
    EXPECT_TRUE(sameBits(reader.readNextChannel(), second));

    // Written again from what was read, the file is the same byte for byte.
    SpkReader again(path);
    auto out = std::make_shared<std::ostringstream>();
    SpkWriter copy(out, again.meta(), again.channels());
    copy.write(again.readNextChannel());
    copy.write(again.readNextChannel());
    EXPECT_EQ(out->str(), bytes);
}

TEST(SpkFile, defaultHeaderLayout)
{
    auto out = std::make_shared<std::ostringstream>();
    SpkWriter writer(out, SamplingMetaData(44100.0, 3), 1);
    writer.write({{1.0f, 2.0f}, {3.0f, 4.0f}, {5.0f, 6.0f}, {7.0f, 8.0f}});

    const std::string expectedHeader = FileBytes(256)
                                           .put<std::uint32_t>(0, 3)
                                           .put(4, 44100.0)
                                           .put<std::uint8_t>(14, 1)
                                           .put<std::uint8_t>(16, 1)
                                           .put<std::uint8_t>(27, 1)
                                           .put<std::uint8_t>(28, 1)
                                           .put(31, 1.0)
                                           .put(135, 100.0)
                                           .put(143, 100.0)
                                           .put(151, 1.0)
                                           .bytes();
    // Real parts first, then imaginary parts; the fourth value is cut off.
    const std::string expectedData = FileBytes()
                                         .put(0, 1.0f)
                                         .put(4, 3.0f)
                                         .put(8, 5.0f)
                                         .put(12, 2.0f)
                                         .put(16, 4.0f)
                                         .put(20, 6.0f)
                                         .bytes();
    EXPECT_EQ(out->str(), expectedHeader + expectedData);
}

TEST(SpkFile, copiedHeaderKeepsAllButChannelCount)
{
    std::string original = FileBytes(256).put<std::uint32_t>(0, 5).put(4, 96000.0).bytes();
    for (std::size_t i = 15; i < 256; ++i)
        original[i] = char(i * 7);
    original[14] = 3;

    auto out = std::make_shared<std::ostringstream>();
    SpkWriter writer(out, original, 1);
    EXPECT_EQ(writer.meta(), SamplingMetaData(96000.0, 5));
    std::string expected = original;
    expected[14] = 1;
    EXPECT_EQ(out->str(), expected);

    EXPECT_THROW(SpkWriter(std::make_shared<std::ostringstream>(), std::string(14, '\0'), 1),
                 SpkWriteError);
}

TEST(SpkFile, shortChannelIsRefusedBeforeWriting)
{
    auto out = std::make_shared<std::ostringstream>();
    SpkWriter writer(out, SamplingMetaData::standard(48000.0), 1);
    EXPECT_THROW(writer.write(channelValues(8192, 1.0f)), std::out_of_range);
    EXPECT_EQ(out->str().size(), 256u);
}

TEST(SpkFile, writeErrors)
{
    const QTemporaryDir dir;
    const std::string missing = dir.filePath("no/such/folder/x.spk").toStdString();
    EXPECT_THROW_MESSAGE(SpkWriter(missing, SamplingMetaData::standard(48000.0), 1),
                         SpkWriteError,
                         QString::fromStdString("Could not open " + missing + "."));

    auto broken = std::make_shared<std::ostringstream>();
    broken->setstate(std::ios::badbit);
    EXPECT_THROW_MESSAGE(SpkWriter(broken, SamplingMetaData::standard(48000.0), 1),
                         SpkWriteError,
                         "Failed writing default SPK header.");

    // A full disk shows when the channel is written, not later when the file closes.
    if (QFile::exists("/dev/full")) {
        auto full = std::make_shared<std::ofstream>("/dev/full", std::ios::binary);
        EXPECT_THROW(SpkWriter(full, SamplingMetaData::standard(48000.0), 1), SpkWriteError);
    }

    // More points than a reader takes would make a file nobody can open.
    EXPECT_THROW(
        SpkWriter(std::make_shared<std::ostringstream>(), SamplingMetaData(48000.0, 10'000'001), 1),
        SpkWriteError);
}

TEST(SpkFile, badHeadersAreRefused)
{
    struct Case
    {
        const char *name;
        std::string bytes;
        bool readChannel;
        const char *error;
    };
    const std::string oneChannel = headerWithPointCount(4) + std::string(32, '\0');
    const Case cases[] = {
        {"empty", "", false, "Could not read spk header."},
        {"14 bytes", headerWithPointCount(4, 14), false, "Could not read spk header."},
        {"n above limit", headerWithPointCount(10'000'001), false, "Could not read spk header."},
        {"negative n", headerWithPointCount(-8193), false, "Could not read spk header."},
        {"NaN rate",
         headerWithPointCount(4, 256, std::numeric_limits<double>::quiet_NaN()),
         false,
         "Could not read spk header."},
        {"infinite rate",
         headerWithPointCount(4, 256, std::numeric_limits<double>::infinity()),
         false,
         "Could not read spk header."},
        {"zero rate", headerWithPointCount(4, 256, 0.0), false, "Could not read spk header."},
        {"negative rate",
         headerWithPointCount(4, 256, -48000.0),
         false,
         "Could not read spk header."},
        {"n at limit, no data", headerWithPointCount(10'000'000), true, "Could not read channel."},
        {"channel one byte short",
         oneChannel.substr(0, oneChannel.size() - 1),
         true,
         "Could not read channel."},
        {"complete channel", oneChannel, true, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readError(c.bytes, c.readChannel), c.error);
    }
    EXPECT_THROW(SpkReader("/nonexistent/file.spk"), SpkReadError);
}

TEST(SpkFile, truncatedStreamWithoutSizeFailsWithoutHugeAllocation)
{
    // A stream that cannot seek hides its size; reading then goes in bounded pieces.
    class ForwardOnly : public std::stringbuf
    {
    public:
        using std::stringbuf::stringbuf;

    protected:
        pos_type seekoff(off_type off, std::ios::seekdir dir, std::ios::openmode mode) override
        {
            if (dir == std::ios::cur && off == 0)
                return std::stringbuf::seekoff(off, dir, mode);
            return pos_type(off_type(-1));
        }
        pos_type seekpos(pos_type pos, std::ios::openmode mode) override
        {
            return std::stringbuf::seekpos(pos, mode);
        }
    };
    const std::string bytes = headerWithPointCount(10'000'000) + std::string(1000, '\0');
    auto buffer = std::make_shared<ForwardOnly>(bytes);
    auto stream = std::make_unique<std::istream>(buffer.get());
    SpkReader reader(std::move(stream));
    EXPECT_EQ(reader.meta().n, 10'000'000u);
    EXPECT_THROW_MESSAGE(reader.readNextChannel(), SpkReadError, "Could not read channel.");
}
