#include "cliomlsreader.h"

#include "binaryinput.h"

#include <base/core/recordcodec.h>

#include <array>
#include <limits>

namespace Lzk {

namespace {

constexpr std::streamoff VersionOffset = 28;
constexpr std::streamoff FieldsOffset = 797;
constexpr std::streamoff DataOffset = 956;

// The block of fields at file offset 797; older versions keep the rate in 16 bits.
struct tMlsFields
{
    static constexpr qsizetype byteSize = 37;
    std::array<quint8, 11> unknown1{};
    std::uint32_t size = 0;
    std::uint16_t rate16 = 0;
    std::uint16_t unknown2 = 0;
    std::uint32_t rate32 = 0;
    std::array<quint8, 14> unknown3{};

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.unknown1, r.size, r.rate16, r.unknown2, r.rate32, r.unknown3);
    }
};

// A rate beyond the signed 32-bit range is a corrupt field, not a rate.
constexpr std::uint32_t MaxRateHz = std::numeric_limits<std::int32_t>::max();

std::string readState(const std::ios &stream)
{
    return std::to_string(unsigned(stream.rdstate()));
}

} // namespace

ClioMlsReader::ClioMlsReader(const std::string &path)
{
    const std::uint64_t fileSize = BinaryInput::open<ClioMlsReadError>(
        m_stream, path, DataOffset, "Failed to read CLIO MLS header");

    std::array<char, 4> versionBytes{};
    std::array<char, tMlsFields::byteSize> fieldBytes{};
    m_stream.seekg(VersionOffset);
    m_stream.read(versionBytes.data(), versionBytes.size());
    m_stream.ignore(FieldsOffset - VersionOffset - 4);
    m_stream.read(fieldBytes.data(), fieldBytes.size());
    m_stream.ignore(DataOffset - FieldsOffset - std::streamoff(tMlsFields::byteSize));

    const auto version = loadLe<std::uint32_t>(versionBytes.data());
    const tMlsFields fields = loadRecord<tMlsFields>(fieldBytes.data());
    const std::uint32_t size = fields.size;
    if (size < 16 || size % 2 != 0 || size > MaxSize)
        throw ClioMlsReadError("Failed to read CLIO MLS header: " + std::to_string(size)
                               + " is not a valid size");
    if (!m_stream)
        throw ClioMlsReadError("Failed to read CLIO MLS header: file readstate = "
                               + readState(m_stream));

    std::uint32_t rate = 0;
    if (version <= 626) {
        rate = fields.rate16;
        if (rate <= 31999)
            throw ClioMlsReadError("Failed to read CLIO MLS header: " + std::to_string(rate)
                                   + " is not a valid sampling rate. Version RelBackComp="
                                   + std::to_string(version));
    } else if (version == 627) {
        rate = fields.rate32;
        if (rate <= 31999 || rate > MaxRateHz)
            throw ClioMlsReadError("Failed to read CLIO MLS header: " + std::to_string(rate)
                                   + " is not a valid sampling rate");
    } else {
        throw ClioMlsReadError("Unsupported file version. RelBackComp= " + std::to_string(version));
    }

    // Each channel spreads its bins over 16 bytes per time sample.
    BinaryInput::requireData<ClioMlsReadError>(
        fileSize - DataOffset, 16 * std::uint64_t(size), "CLIO MLS", size, "samples");

    m_meta = SamplingMetaData(double(rate), size / 2 + 1);
}

std::vector<std::complex<float>> ClioMlsReader::readNextChannel()
{
    const std::size_t n = m_meta.n;
    std::vector<char> real(4 * n);
    std::vector<char> imag(4 * n);
    m_stream.ignore(std::streamsize(16 * (n - 1)));
    m_stream.read(real.data(), std::streamsize(real.size()));
    m_stream.ignore(std::streamsize(4 * (n - 2)));
    m_stream.read(imag.data(), std::streamsize(imag.size()));
    m_stream.ignore(std::streamsize(4 * (n - 2)));
    if (!m_stream)
        throw ClioMlsReadError("Failed to read CLIO MLS data.");

    std::vector<std::complex<float>> channel(n);
    for (std::size_t i = 0; i < n; ++i)
        channel[i] = {loadLe<float>(real.data() + 4 * i), loadLe<float>(imag.data() + 4 * i)};
    return channel;
}

} // namespace Lzk
