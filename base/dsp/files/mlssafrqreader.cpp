#include "mlssafrqreader.h"

#include "binaryinput.h"

#include <base/core/littleendian.h>

#include <array>
#include <cmath>

namespace Lzk {

namespace {

constexpr std::size_t HeaderSize = 12;

} // namespace

MlssaFrqReader::MlssaFrqReader(const std::string &path)
{
    const std::uint64_t fileSize = BinaryInput::open<MlssaReadError>(
        m_stream, path, HeaderSize, "Failed to read MLSSA FRQ header");
    std::array<char, HeaderSize> header{};
    if (!m_stream.read(header.data(), header.size()))
        throw MlssaReadError("Failed to read MLSSA FRQ header.");

    if (loadLe<std::int32_t>(header.data()) != IdentificationTag)
        throw MlssaReadError("Wrong IdentificationTag.");
    const auto stepKHz = loadLe<float>(header.data() + 4);
    const auto points = loadLe<std::int32_t>(header.data() + 8);
    // A single point has no frequency axis; NaN and infinite steps are no steps.
    if (!(stepKHz > 0.0f) || !std::isfinite(stepKHz) || points < 2)
        throw MlssaReadError("Failed to read MLSSA FRQ header.");
    if (points > MaxPoints)
        throw MlssaReadError("Failed to read MLSSA FRQ header: " + std::to_string(points)
                             + " points exceed the limit of " + std::to_string(MaxPoints) + ".");
    BinaryInput::requireData<MlssaReadError>(fileSize - HeaderSize,
                                             8 * std::uint64_t(points),
                                             "MLSSA FRQ",
                                             std::uint64_t(points),
                                             "points");

    // The points span 0 ... step·(N−1) kHz, half the sample rate; in single precision like
    // the stored step, the integer part in 64 bits so that long files cannot overflow it.
    const float rate = stepKHz * float(2000 * std::int64_t(points) - 2000);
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
