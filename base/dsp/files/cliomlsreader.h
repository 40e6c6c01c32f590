#pragma once

#include <base/dsp/filters/samplingmetadata.h>

#include <complex>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace Lzk {

class ClioMlsReadError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Reads the spectrum of a CLIO MLS file (file versions up to 627).
class ClioMlsReader final
{
public:
    explicit ClioMlsReader(const std::string &path);

    const SamplingMetaData &meta() const { return m_meta; }
    std::vector<std::complex<float>> readNextChannel();

    // Time samples; the spectrum has half as many bins plus one.
    static constexpr std::uint32_t MaxSize = 20'000'000;

private:
    std::ifstream m_stream;
    SamplingMetaData m_meta;
};

} // namespace Lzk
