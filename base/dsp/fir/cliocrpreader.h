#pragma once

#include <base/dsp/filters/samplingmetadata.h>

#include <complex>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace Lzk {

class ClioCrpReadError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Reads a CLIO Pocket chirp file: the time samples are windowed as the file says and
// transformed into a spectrum.
class ClioCrpReader final
{
public:
    // The 23-byte record at file offset 824.
    struct CrpHeader
    {
        static constexpr std::ptrdiff_t byteSize = 23;

        std::uint32_t unused1 = 0;
        std::uint32_t chirpSize = 0;    // time samples, a non-zero multiple of 32
        std::uint32_t samplingRate = 0; // Hz
        std::uint8_t windowType = 0;    // 0 none, 1 automatic half-Hann
        std::uint32_t windowStart = 0;  // sample index
        std::uint32_t windowEnd = 0;    // sample index, exclusive
        std::uint16_t unused2 = 0;

        template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
        {
            io(r.unused1,
               r.chirpSize,
               r.samplingRate,
               r.windowType,
               r.windowStart,
               r.windowEnd,
               r.unused2);
        }
        SamplingMetaData meta() const;
    };

    explicit ClioCrpReader(const std::string &path);

    const CrpHeader &header() const { return m_header; }
    SamplingMetaData meta() const { return m_header.meta(); }
    std::vector<std::complex<float>> readNextChannel();

    static constexpr std::uint32_t MaxChirpSize = 20'000'000;

private:
    std::vector<float> window(const std::vector<float> &samples) const;

    std::ifstream m_stream;
    CrpHeader m_header;
};

} // namespace Lzk
