#pragma once

#include <base/dsp/filters/samplingmetadata.h>

#include <complex>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace Lzk {

class MlssaReadError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Reads an MLSSA frequency-domain file: a 12-byte header (tag, frequency step in kHz,
// point count) and one channel of complex points.
class MlssaFrqReader final
{
public:
    explicit MlssaFrqReader(const std::string &path);

    const SamplingMetaData &meta() const { return m_meta; }
    std::vector<std::complex<float>> readNextChannel();

    static constexpr std::int32_t IdentificationTag = -17186;
    static constexpr std::int32_t MaxPoints = 10'000'000;

private:
    std::ifstream m_stream;
    SamplingMetaData m_meta;
};

} // namespace Lzk
