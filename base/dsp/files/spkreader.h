#pragma once

#include <base/dsp/filters/samplingmetadata.h>

#include <complex>
#include <istream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Lzk {

class SpkReadError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Reads a spectrum file channel by channel. Point counts are capped and checked against
// what the file holds before memory is taken for them.
class SpkReader final
{
public:
    explicit SpkReader(const std::string &path);
    explicit SpkReader(std::unique_ptr<std::istream> stream);

    const SamplingMetaData &meta() const { return m_meta; }
    unsigned char channels() const { return m_channels; }

    std::vector<std::complex<float>> readNextChannel();

private:
    void readHeader();

    std::unique_ptr<std::istream> m_stream;
    SamplingMetaData m_meta;
    unsigned char m_channels = 0;
};

} // namespace Lzk
