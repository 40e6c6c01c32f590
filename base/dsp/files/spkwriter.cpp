#include "spkwriter.h"

#include "spkheader.h"

#include <base/core/littleendian.h>

#include <array>
#include <fstream>

namespace Lzk {

namespace {

void checkPointCount(std::uint64_t n)
{
    // The reader refuses larger files, and the header holds 32 bits.
    if (n > SpkWriter::MaxPoints)
        throw SpkWriteError("Cannot write SPK file: " + std::to_string(n)
                            + " points exceed the limit of " + std::to_string(SpkWriter::MaxPoints)
                            + ".");
}

std::shared_ptr<std::ostream> openFile(const std::string &path, const SamplingMetaData &meta)
{
    checkPointCount(meta.n);
    auto file = std::make_shared<std::ofstream>(path, std::ios::binary | std::ios::trunc);
    if (!file->is_open())
        throw SpkWriteError("Could not open " + path + ".");
    return file;
}

} // namespace

SpkWriter::SpkWriter(const std::string &path, const SamplingMetaData &meta, unsigned char channels)
    : m_stream(openFile(path, meta))
    , m_meta(meta)
{
    writeDefaultHeader(channels);
}

SpkWriter::SpkWriter(std::shared_ptr<std::ostream> stream,
                     const SamplingMetaData &meta,
                     unsigned char channels)
    : m_stream(std::move(stream))
    , m_meta(meta)
{
    checkPointCount(meta.n);
    writeDefaultHeader(channels);
}

SpkWriter::SpkWriter(std::shared_ptr<std::ostream> stream,
                     const std::string &origHeader,
                     unsigned char channels)
    : m_stream(std::move(stream))
{
    if (origHeader.size() < 15)
        throw SpkWriteError("Failed writing SPK header: the copied header has only "
                            + std::to_string(origHeader.size()) + " bytes.");
    std::string header = origHeader;
    tSpkLead lead = loadRecord<tSpkLead>(header.data());
    lead.channels = channels;
    storeRecord(header.data(), lead);
    m_meta = SamplingMetaData(lead.sampleRateHz, std::uint32_t(lead.points));
    m_stream->write(header.data(), std::streamsize(header.size()));
    check("Failed writing SPK header.");
}

void SpkWriter::writeDefaultHeader(unsigned char channels)
{
    static_assert(tSpkHeader::byteSize == HeaderSize);
    tSpkHeader header;
    header.lead.points = std::int32_t(m_meta.n); // at most MaxPoints
    header.lead.sampleRateHz = m_meta.f;
    header.lead.channels = channels;
    const QByteArray bytes = recordBytes(header);
    m_stream->write(bytes.data(), bytes.size());
    check("Failed writing default SPK header.");
}

void SpkWriter::write(const std::vector<std::complex<float>> &channel)
{
    const std::size_t n = m_meta.n;
    if (channel.size() < n)
        throw std::out_of_range("SpkWriter::write: " + std::to_string(channel.size())
                                + " values for " + std::to_string(n) + " points");
    std::vector<char> bytes(8 * n);
    for (std::size_t i = 0; i < n; ++i) {
        storeLe(bytes.data() + 4 * i, channel[i].real());
        storeLe(bytes.data() + 4 * (n + i), channel[i].imag());
    }
    m_stream->write(bytes.data(), std::streamsize(bytes.size()));
    check("Failed writing SPK data.");
}

void SpkWriter::writeZeros(std::size_t count)
{
    const std::array<char, 4096> zeros{};
    while (count > 0) {
        const std::size_t chunk = std::min(count, zeros.size());
        m_stream->write(zeros.data(), std::streamsize(chunk));
        count -= chunk;
    }
    check("Failed writing SPK data.");
}

void SpkWriter::check(const char *message)
{
    m_stream->flush();
    if (!*m_stream)
        throw SpkWriteError(message);
}

} // namespace Lzk
