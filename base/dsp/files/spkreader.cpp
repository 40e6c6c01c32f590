#include "spkreader.h"

#include "binaryinput.h"
#include "spkheader.h"
#include "spkwriter.h"

#include <array>
#include <cmath>
#include <fstream>

namespace Lzk {

namespace {

std::unique_ptr<std::istream> openFile(const std::string &path)
{
    auto file = std::make_unique<std::ifstream>();
    BinaryInput::open<SpkReadError>(*file, path, 0, {});
    return file;
}

// Reads count little-endian floats in bounded pieces, so that a stream whose size is
// unknown cannot make us allocate for data it does not have.
bool readFloats(std::istream &in, std::size_t count, std::vector<float> &out)
{
    constexpr std::size_t Piece = 65536;
    std::vector<char> bytes;
    out.clear();
    while (out.size() < count) {
        const std::size_t take = std::min(Piece, count - out.size());
        bytes.resize(4 * take);
        if (!in.read(bytes.data(), std::streamsize(bytes.size())))
            return false;
        for (std::size_t i = 0; i < take; ++i)
            out.push_back(loadLe<float>(bytes.data() + 4 * i));
    }
    return true;
}

} // namespace

SpkReader::SpkReader(const std::string &path)
    : m_stream(openFile(path))
{
    readHeader();
}

SpkReader::SpkReader(std::unique_ptr<std::istream> stream)
    : m_stream(std::move(stream))
{
    if (!m_stream)
        throw SpkReadError("Could not read spk header.");
    readHeader();
}

void SpkReader::readHeader()
{
    std::array<char, tSpkLead::byteSize> bytes{};
    m_stream->read(bytes.data(), bytes.size());
    m_stream->seekg(SpkWriter::HeaderSize);
    const tSpkLead lead = loadRecord<tSpkLead>(bytes.data());
    if (!*m_stream || lead.points < 0 || lead.points > std::int32_t(SpkWriter::MaxPoints)
        || !(lead.sampleRateHz > 0.0) || !std::isfinite(lead.sampleRateHz))
        throw SpkReadError("Could not read spk header.");
    m_meta = SamplingMetaData(lead.sampleRateHz, std::uint64_t(lead.points));
    m_channels = lead.channels;
}

std::vector<std::complex<float>> SpkReader::readNextChannel()
{
    const std::size_t n = m_meta.n;
    const auto available = BinaryInput::remainingBytes(*m_stream);
    if (available && *available < 8 * std::uint64_t(n))
        throw SpkReadError("Could not read channel.");

    std::vector<float> real;
    std::vector<float> imag;
    if (!readFloats(*m_stream, n, real) || !readFloats(*m_stream, n, imag))
        throw SpkReadError("Could not read channel.");

    std::vector<std::complex<float>> channel(n);
    for (std::size_t i = 0; i < n; ++i)
        channel[i] = {real[i], imag[i]};
    return channel;
}

} // namespace Lzk
