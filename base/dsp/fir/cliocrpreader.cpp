#include "cliocrpreader.h"

#include "fftbuffer.h"

#include <base/core/recordcodec.h>
#include <base/dsp/files/binaryinput.h>

#include <array>
#include <cmath>
#include <limits>
#include <numbers>

namespace Lzk {

namespace {

constexpr std::streamoff HeaderOffset = 824;
constexpr std::streamoff DataOffset = 1110;

} // namespace

SamplingMetaData ClioCrpReader::CrpHeader::meta() const
{
    return SamplingMetaData(double(samplingRate), std::uint64_t(chirpSize / 2) + 1);
}

ClioCrpReader::ClioCrpReader(const std::string &path)
{
    const std::uint64_t fileSize = BinaryInput::open<ClioCrpReadError>(
        m_stream, path, DataOffset, "Failed to read CLIO CRP header");

    std::array<char, CrpHeader::byteSize> bytes{};
    m_stream.seekg(HeaderOffset);
    m_stream.read(bytes.data(), bytes.size());
    m_stream.ignore(DataOffset - HeaderOffset - std::streamoff(CrpHeader::byteSize));

    const CrpHeader header = loadRecord<CrpHeader>(bytes.data());

    // A rate beyond the signed 32-bit range is a corrupt field, not a rate.
    if (header.samplingRate <= 31999
        || header.samplingRate > std::uint32_t(std::numeric_limits<std::int32_t>::max()))
        throw ClioCrpReadError("Failed to read CLIO CRP header: "
                               + std::to_string(header.samplingRate)
                               + " is not a valid sampling rate");
    if (header.chirpSize == 0 || header.chirpSize % 32 != 0)
        throw ClioCrpReadError("Failed to import CLIO CRP: chirpSize of "
                               + std::to_string(header.chirpSize)
                               + " is not supported - must be a multiple of 32");
    if (!m_stream)
        throw ClioCrpReadError("Failed to read CLIO CRP header: file readstate = "
                               + std::to_string(unsigned(m_stream.rdstate())));
    if (header.chirpSize > MaxChirpSize)
        throw ClioCrpReadError("Failed to import CLIO CRP: chirpSize of "
                               + std::to_string(header.chirpSize) + " exceeds the limit of "
                               + std::to_string(MaxChirpSize));
    BinaryInput::requireData<ClioCrpReadError>(fileSize - DataOffset,
                                               4 * std::uint64_t(header.chirpSize),
                                               "CLIO CRP",
                                               header.chirpSize,
                                               "samples");
    m_header = header;
}

std::vector<float> ClioCrpReader::window(const std::vector<float> &samples) const
{
    const std::size_t size = samples.size();
    const std::size_t start = m_header.windowStart;
    const std::size_t end = m_header.windowEnd;
    if (start > size)
        throw ClioCrpReadError("Failed to read CLIO CRP: window start " + std::to_string(start)
                               + " lies beyond the " + std::to_string(size) + " samples");

    std::vector<float> w(size, 1.0f);
    for (std::size_t k = 0; k < start; ++k)
        w[k] = 0.0f;
    for (std::size_t k = end; k < size; ++k)
        w[k] = 0.0f;

    switch (m_header.windowType) {
    case 0:
        break;
    case 1: {
        if (end > size)
            throw ClioCrpReadError("Failed to read CLIO CRP: window end " + std::to_string(end)
                                   + " lies beyond the " + std::to_string(size) + " samples");
        // The first of the largest magnitudes.
        std::size_t peak = 0;
        for (std::size_t k = 1; k < size; ++k) {
            if (std::abs(samples[k]) > std::abs(samples[peak]))
                peak = k;
        }
        if (peak > end || peak < start)
            throw ClioCrpReadError("Auto HalfHann: Maximum outside window");
        // Falls from 1 after the peak to 0 at end−1.
        const double span = 2.0 * double(end - peak) - 1.0;
        for (std::size_t k = peak + 1; k < end; ++k) {
            const double angle = std::numbers::pi * double(end + k - 2 * peak) / span;
            const float s = std::sin(float(angle));
            w[k] = s * s;
        }
        break;
    }
    default:
        throw ClioCrpReadError(std::string("Failed to read CLIO CRP: ") + char(m_header.windowType)
                               + " is not supported");
    }
    return w;
}

std::vector<std::complex<float>> ClioCrpReader::readNextChannel()
{
    const std::size_t size = m_header.chirpSize;
    std::vector<char> bytes(4 * size);
    if (!m_stream.read(bytes.data(), std::streamsize(bytes.size())))
        throw ClioCrpReadError("Failed to read CLIO CRP data.");
    std::vector<float> samples(size);
    for (std::size_t i = 0; i < size; ++i)
        samples[i] = loadLe<float>(bytes.data() + 4 * i);

    const std::vector<float> w = window(samples);
    arma::fvec windowed(size);
    for (std::size_t i = 0; i < size; ++i)
        windowed[i] = samples[i] * w[i];

    const FftBuffer buffer(size / 2 + 1);
    const arma::cx_fvec bins = buffer.rfft(windowed);
    return {bins.begin(), bins.end()};
}

} // namespace Lzk
