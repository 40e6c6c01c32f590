#pragma once

#include <base/dsp/filters/samplingmetadata.h>

#include <complex>
#include <cstddef>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace Lzk {

class SpkWriteError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Writes a spectrum file: a 256-byte header, then per channel n real parts and n
// imaginary parts as little-endian floats. The caller announces the channel count and
// then writes exactly that many channels.
class SpkWriter final
{
public:
    SpkWriter(const std::string &path, const SamplingMetaData &meta, unsigned char channels);
    SpkWriter(std::shared_ptr<std::ostream> stream,
              const SamplingMetaData &meta,
              unsigned char channels);
    // Copies the header of another file with only the channel count replaced; the grid is
    // taken from it.
    SpkWriter(std::shared_ptr<std::ostream> stream,
              const std::string &origHeader,
              unsigned char channels);

    // Throws std::out_of_range, before writing anything, for fewer than n values; values
    // beyond n are not written.
    void write(const std::vector<std::complex<float>> &channel);
    void writeZeros(std::size_t count);

    const SamplingMetaData &meta() const { return m_meta; }

    static constexpr std::size_t HeaderSize = 256;
    static constexpr std::uint32_t MaxPoints = 10'000'000;

private:
    void writeDefaultHeader(unsigned char channels);
    // Flushes, so that a full disk shows here and not silently when the file closes.
    void check(const char *message);

    std::shared_ptr<std::ostream> m_stream;
    SamplingMetaData m_meta;
};

} // namespace Lzk
