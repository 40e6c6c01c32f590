#include "testfiles.h"

#include <base/dsp/files/cliomlsreader.h>
#include <base/dsp/fir/cliocrpreader.h>
#include <base/dsp/fir/fftbuffer.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace Lzk;
using Lzk::TestFiles::FileBytes;

namespace {

// CLIO MLS: version at 28, size at 808, 16-bit rate at 812, 32-bit rate at 816, data at 956.
FileBytes
mlsFile(std::uint32_t version, std::uint32_t size, std::uint32_t rate, bool withData = true)
{
    FileBytes file(956);
    file.put(28, version).put(808, size);
    if (version <= 626)
        file.put(812, std::uint16_t(rate));
    else
        file.put(816, rate);
    if (withData)
        file.resize(956 + 16 * std::size_t(size));
    return file;
}

// CLIO Pocket: header at 824, samples at 1110.
FileBytes crpFile(std::uint32_t size,
                  std::uint32_t rate,
                  std::uint8_t windowType,
                  std::uint32_t start,
                  std::uint32_t end,
                  const std::vector<float> &samples)
{
    FileBytes file(1110);
    file.put(828, size).put(832, rate).put(836, windowType).put(837, start).put(841, end);
    for (std::size_t i = 0; i < samples.size(); ++i)
        file.put(1110 + 4 * i, samples[i]);
    return file;
}

std::vector<float> chirpSamples(std::size_t count, std::size_t peak)
{
    std::vector<float> samples(count);
    for (std::size_t i = 0; i < count; ++i)
        samples[i] = 0.5f * std::cos(0.7f * float(i)) / float(1 + i % 5);
    samples[peak] = -4.0f;
    return samples;
}

std::vector<std::complex<float>> transformed(const std::vector<float> &samples)
{
    const FftBuffer buffer(samples.size() / 2 + 1);
    const arma::cx_fvec bins = buffer.rfft(arma::fvec(samples));
    return {bins.begin(), bins.end()};
}

} // namespace

TEST(ClioMlsReader, readsGridAndInterleavedChannel)
{
    const QTemporaryDir dir;
    {
        ClioMlsReader reader(
            TestFiles::writeFile(dir, "v626.mls", mlsFile(626, 16384, 48000).bytes()));
        EXPECT_EQ(reader.meta().f, 48000.0);
        EXPECT_EQ(reader.meta().n, 8193u);
        EXPECT_DOUBLE_EQ(reader.meta().omegaStep, 48000.0 * std::numbers::pi / 8192.0);
    }

    // S = 16: n = 9; 128 bytes skipped, 9 real parts, 28 skipped, 9 imaginary parts, 28 skipped.
    FileBytes file = mlsFile(627, 16, 96000);
    for (std::size_t i = 0; i < 9; ++i)
        file.put(956 + 128 + 4 * i, float(i) + 0.5f).put(956 + 128 + 36 + 28 + 4 * i, -float(i));
    ClioMlsReader reader(TestFiles::writeFile(dir, "v627.mls", file.bytes()));
    EXPECT_EQ(reader.meta().f, 96000.0);
    const std::vector<std::complex<float>> channel = reader.readNextChannel();
    ASSERT_EQ(channel.size(), 9u);
    for (std::size_t i = 0; i < 9; ++i)
        EXPECT_EQ(channel[i], std::complex<float>(float(i) + 0.5f, -float(i)));
    EXPECT_THROW(reader.readNextChannel(), ClioMlsReadError);
}

TEST(ClioMlsReader, badFilesAreRefused)
{
    const QTemporaryDir dir;
    TestFiles::expectReadErrors<ClioMlsReader, ClioMlsReadError>(
        dir,
        {
            {"empty", "", "Failed to read CLIO MLS header: the file has only 0 bytes."},
            {"header cut",
             mlsFile(626, 16384, 48000).resize(900).bytes(),
             "Failed to read CLIO MLS header: the file has only 900 bytes."},
            {"odd size before version",
             mlsFile(700, 15, 48000, false).bytes(),
             "Failed to read CLIO MLS header: 15 is not a valid size"},
            {"size too small",
             mlsFile(626, 14, 48000).bytes(),
             "Failed to read CLIO MLS header: 14 is not a valid size"},
            {"size above limit",
             mlsFile(626, 4'000'000'000u, 48000, false).bytes(),
             "Failed to read CLIO MLS header: 4000000000 is not a valid size"},
            {"low rate, old version",
             mlsFile(600, 16, 31999).bytes(),
             "Failed to read CLIO MLS header: 31999 is not a valid sampling rate. Version "
             "RelBackComp=600"},
            {"low rate, version 627",
             mlsFile(627, 16, 22050).bytes(),
             "Failed to read CLIO MLS header: 22050 is not a valid sampling rate"},
            {"rate beyond 32-bit int, version 627",
             mlsFile(627, 16, 4'000'000'000u).bytes(),
             "Failed to read CLIO MLS header: 4000000000 is not a valid sampling rate"},
            {"newer version",
             mlsFile(628, 16384, 48000).bytes(),
             "Unsupported file version. RelBackComp= 628"},
            {"no data",
             mlsFile(626, 16384, 48000, false).bytes(),
             "CLIO MLS file is truncated: 16384 samples need 262144 bytes of data, the file has "
             "0."},
            {"data one byte short",
             mlsFile(626, 16, 48000).resize(956 + 255).bytes(),
             "CLIO MLS file is truncated: 16 samples need 256 bytes of data, the file has 255."},
        });
    EXPECT_THROW(ClioMlsReader(dir.filePath("missing.mls").toStdString()), ClioMlsReadError);
}

TEST(ClioCrpReader, rawSamplesWithoutWindow)
{
    const QTemporaryDir dir;
    const std::vector<float> samples = chirpSamples(64, 7);
    ClioCrpReader reader(
        TestFiles::writeFile(dir, "raw.crp", crpFile(64, 48000, 0, 0, 64, samples).bytes()));
    EXPECT_EQ(reader.meta(), SamplingMetaData(48000.0, 33));
    EXPECT_EQ(reader.header().chirpSize, 64u);
    EXPECT_EQ(reader.readNextChannel(), transformed(samples));
}

TEST(ClioCrpReader, windowsCutAndHalfHann)
{
    const QTemporaryDir dir;
    const std::vector<float> samples = chirpSamples(64, 10);

    // Plain window: samples before start and from end on are dropped.
    std::vector<float> cut = samples;
    for (std::size_t k = 0; k < 64; ++k) {
        if (k < 4 || k >= 40)
            cut[k] = 0.0f;
    }
    ClioCrpReader plain(
        TestFiles::writeFile(dir, "cut.crp", crpFile(64, 48000, 0, 4, 40, samples).bytes()));
    EXPECT_EQ(plain.readNextChannel(), transformed(cut));

    // Half-Hann from the peak at 10 to end 20: w[11] = sin²(11π/19), ..., zero from 20 on.
    std::vector<float> faded = samples;
    for (std::size_t k = 11; k < 64; ++k) {
        float w = 0.0f;
        if (k < 20) {
            const float s = std::sin(float(std::numbers::pi * double(20 + k - 20) / 19.0));
            w = s * s;
        }
        faded[k] *= w;
    }
    ClioCrpReader hann(
        TestFiles::writeFile(dir, "hann.crp", crpFile(64, 48000, 1, 0, 20, samples).bytes()));
    EXPECT_EQ(hann.readNextChannel(), transformed(faded));
}

TEST(ClioCrpReader, badFilesAreRefused)
{
    const QTemporaryDir dir;
    const std::vector<float> samples = chirpSamples(64, 10);
    TestFiles::expectReadErrors<ClioCrpReader, ClioCrpReadError>(
        dir,
        {
            {"empty", "", "Failed to read CLIO CRP header: the file has only 0 bytes."},
            {"header cut",
             crpFile(64, 48000, 0, 0, 64, {}).resize(1000).bytes(),
             "Failed to read CLIO CRP header: the file has only 1000 bytes."},
            {"low rate",
             crpFile(64, 8000, 0, 0, 64, samples).bytes(),
             "Failed to read CLIO CRP header: 8000 is not a valid sampling rate"},
            {"rate beyond 32-bit int",
             crpFile(64, 2'147'483'648u, 0, 0, 64, samples).bytes(),
             "Failed to read CLIO CRP header: 2147483648 is not a valid sampling rate"},
            {"size 48",
             crpFile(48, 48000, 0, 0, 48, samples).bytes(),
             "Failed to import CLIO CRP: chirpSize of 48 is not supported - must be a multiple of "
             "32"},
            {"size 0",
             crpFile(0, 48000, 0, 0, 0, {}).bytes(),
             "Failed to import CLIO CRP: chirpSize of 0 is not supported - must be a multiple of "
             "32"},
            {"size above limit",
             crpFile(4'294'967'264u, 48000, 0, 0, 64, samples).bytes(),
             "Failed to import CLIO CRP: chirpSize of 4294967264 exceeds the limit of 20000000"},
            {"samples cut",
             crpFile(64, 48000, 0, 0, 64, samples).resize(1110 + 255).bytes(),
             "CLIO CRP file is truncated: 64 samples need 256 bytes of data, the file has 255."},
            {"unknown window",
             crpFile(64, 48000, 'x', 0, 64, samples).bytes(),
             "Failed to read CLIO CRP: x is not supported"},
            {"peak after window",
             crpFile(64, 48000, 1, 0, 8, samples).bytes(),
             "Auto HalfHann: Maximum outside window"},
            {"peak before window",
             crpFile(64, 48000, 1, 12, 30, samples).bytes(),
             "Auto HalfHann: Maximum outside window"},
            {"start beyond data",
             crpFile(64, 48000, 0, 65, 70, samples).bytes(),
             "Failed to read CLIO CRP: window start 65 lies beyond the 64 samples"},
            {"half-Hann end beyond data",
             crpFile(64, 48000, 1, 0, 65, samples).bytes(),
             "Failed to read CLIO CRP: window end 65 lies beyond the 64 samples"},
            {"plain end beyond data is harmless",
             crpFile(64, 48000, 0, 0, 1000, samples).bytes(),
             ""},
        });
    EXPECT_THROW(ClioCrpReader(dir.filePath("missing.crp").toStdString()), ClioCrpReadError);
}
