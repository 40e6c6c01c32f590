#include "mlssafrqreader.h"

#include "binaryinput.h"

#include <base/core/recordcodec.h>

#include <array>
#include <cmath>

namespace Lzk {

namespace {

struct tFrqHeader
{
    static constexpr qsizetype byteSize = 12;
    std::int32_t identificationTag = 0;
    float stepKHz = 0;
    std::int32_t points = 0;

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.identificationTag, r.stepKHz, r.points);
    }
};

} // namespace

MlssaFrqReader::MlssaFrqReader(const std::string &path)
{
    const std::uint64_t fileSize = BinaryInput::open<MlssaReadError>(
        m_stream, path, tFrqHeader::byteSize, "Failed to read MLSSA FRQ header");
    std::array<char, tFrqHeader::byteSize> bytes{};
    if (!m_stream.read(bytes.data(), bytes.size()))
        throw MlssaReadError("Failed to read MLSSA FRQ header.");
    const tFrqHeader header = loadRecord<tFrqHeader>(bytes.data());

    if (header.identificationTag != IdentificationTag)
        throw MlssaReadError("Wrong IdentificationTag.");
    const float stepKHz = header.stepKHz;
    const std::int32_t points = header.points;
    // A single point has no frequency axis; NaN and infinite steps are no steps.
    if (!(stepKHz > 0.0f) || !std::isfinite(stepKHz) || points < 2)
        throw MlssaReadError("Failed to read MLSSA FRQ header.");
    if (points > MaxPoints)
        throw MlssaReadError("Failed to read MLSSA FRQ header: " + std::to_string(points)
                             + " points exceed the limit of " + std::to_string(MaxPoints) + ".");
    BinaryInput::requireData<MlssaReadError>(fileSize - tFrqHeader::byteSize,
                                             8 * std::uint64_t(points),
                                             "MLSSA FRQ",
                                             std::uint64_t(points),
                                             "points");

    // The points span 0 ... step·(N−1) kHz, half the sample rate; in single precision like
    // the stored step, the integer part in 64 bits so that long files cannot overflow it.
    const float rate = stepKHz * float(2000 * std::int64_t(points) - 2000);
    if (!std::isfinite(rate))
        throw MlssaReadError("Failed to read MLSSA FRQ header.");
    m_meta = SamplingMetaData(double(rate), std::uint64_t(points));
}

std::vector<std::complex<float>> MlssaFrqReader::readNextChannel()
{
    const std::size_t n = m_meta.n;
    std::vector<char> bytes(8 * n);
    if (!m_stream.read(bytes.data(), std::streamsize(bytes.size())))
        throw MlssaReadError("Failed to read MLSSA FRQ data.");
    std::vector<std::complex<float>> channel(n);
    for (std::size_t i = 0; i < n; ++i) {
        const float re = loadLe<float>(bytes.data() + 8 * i);
        const float im = loadLe<float>(bytes.data() + 8 * i + 4);
        channel[i] = {re * 0.001f, im * 0.001f};
    }
    return channel;
}

} // namespace Lzk
