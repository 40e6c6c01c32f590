#include "cliomlsreader.h"

#include "littleendian.h"

#include <array>

namespace Lzk {

namespace {

constexpr std::streamoff VersionOffset = 28;
constexpr std::streamoff FieldsOffset = 797;
constexpr std::size_t FieldsSize = 37;
constexpr std::streamoff DataOffset = 956;
// Within the fields block at 797.
constexpr std::size_t SizeField = 808 - 797;
constexpr std::size_t Rate16Field = 812 - 797;
constexpr std::size_t Rate32Field = 816 - 797;

std::string readState(const std::ios &stream)
{
    return std::to_string(unsigned(stream.rdstate()));
}

} // namespace

ClioMlsReader::ClioMlsReader(const std::string &path)
    : m_stream(path, std::ios::binary)
{
    if (!m_stream.is_open())
        throw ClioMlsReadError("Could not open " + path + ".");
    const std::uint64_t fileSize = LittleEndian::remainingBytes(m_stream).value_or(0);
    if (fileSize < std::uint64_t(DataOffset))
        throw ClioMlsReadError("Failed to read CLIO MLS header: the file has only "
                               + std::to_string(fileSize) + " bytes.");

    std::array<char, 4> versionBytes{};
    std::array<char, FieldsSize> fields{};
    m_stream.seekg(VersionOffset);
    m_stream.read(versionBytes.data(), versionBytes.size());
    m_stream.ignore(FieldsOffset - VersionOffset - 4);
    m_stream.read(fields.data(), fields.size());
    m_stream.ignore(DataOffset - FieldsOffset - std::streamoff(FieldsSize));

    const auto version = LittleEndian::read<std::uint32_t>(versionBytes.data());
    const auto size = LittleEndian::read<std::uint32_t>(fields.data() + SizeField);
    if (size < 16 || size % 2 != 0 || size > MaxSize)
        throw ClioMlsReadError("Failed to read CLIO MLS header: " + std::to_string(size)
                               + " is not a valid size");
    if (!m_stream)
        throw ClioMlsReadError("Failed to read CLIO MLS header: file readstate = "
                               + readState(m_stream));

    std::uint32_t rate = 0;
    if (version <= 626) {
        rate = LittleEndian::read<std::uint16_t>(fields.data() + Rate16Field);
        if (rate <= 31999)
            throw ClioMlsReadError("Failed to read CLIO MLS header: " + std::to_string(rate)
                                   + " is not a valid sampling rate. Version RelBackComp="
                                   + std::to_string(version));
    } else if (version == 627) {
        rate = LittleEndian::read<std::uint32_t>(fields.data() + Rate32Field);
        if (rate <= 31999)
            throw ClioMlsReadError("Failed to read CLIO MLS header: " + std::to_string(rate)
                                   + " is not a valid sampling rate");
    } else {
        throw ClioMlsReadError("Unsupported file version. RelBackComp= " + std::to_string(version));
    }

    // Each channel spreads its bins over 16 bytes per time sample.
    const std::uint64_t needed = 16 * std::uint64_t(size);
    const std::uint64_t available = fileSize - std::uint64_t(DataOffset);
    if (available < needed)
        throw ClioMlsReadError("CLIO MLS file is truncated: " + std::to_string(size)
                               + " samples need " + std::to_string(needed)
                               + " bytes of data, the file has " + std::to_string(available) + ".");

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
        channel[i] = {LittleEndian::read<float>(real.data() + 4 * i),
                      LittleEndian::read<float>(imag.data() + 4 * i)};
    return channel;
}

} // namespace Lzk
