#pragma once

#include <base/core/littleendian.h>

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <string>
#include <tests/support/exceptionmessage.h>
#include <tests/support/tempfiles.h>
#include <vector>

namespace Lzk::TestFiles {

// Binary file content assembled field by field at fixed offsets.
class FileBytes
{
public:
    explicit FileBytes(std::size_t size = 0)
        : m_bytes(size, '\0')
    {}

    template <typename T> FileBytes &put(std::size_t offset, T value)
    {
        if (m_bytes.size() < offset + sizeof(T))
            m_bytes.resize(offset + sizeof(T), '\0');
        storeLe(m_bytes.data() + offset, value);
        return *this;
    }

    FileBytes &resize(std::size_t size)
    {
        m_bytes.resize(size, '\0');
        return *this;
    }

    const std::string &bytes() const { return m_bytes; }

private:
    std::string m_bytes;
};

inline std::string writeFile(const QTemporaryDir &dir, const char *name, const std::string &bytes)
{
    return ZkTest::writeFile(dir, QString::fromUtf8(name), QByteArray::fromStdString(bytes))
        .toStdString();
}

inline std::string readFile(const std::string &path)
{
    return ZkTest::readFile(QString::fromStdString(path)).toStdString();
}

// The message of the Error that the action throws; empty when it throws none.
template <typename Error, typename Action> std::string errorText(Action &&action)
{
    return ZkTest::thrownMessage<Error>(action).value_or(QString()).toStdString();
}

// Opens the file with the reader and reads one channel: the message of the Error on the
// way, or empty.
template <typename Reader, typename Error> std::string readError(const std::string &path)
{
    return errorText<Error>([&] { Reader(path).readNextChannel(); });
}

// A file a reader must refuse, and the message it must give.
struct BadFile
{
    const char *name;
    std::string bytes;
    std::string error;
};

template <typename Reader, typename Error>
void expectReadErrors(const QTemporaryDir &dir, const std::vector<BadFile> &files)
{
    for (const BadFile &file : files) {
        SCOPED_TRACE(file.name);
        EXPECT_EQ((readError<Reader, Error>(writeFile(dir, "bad", file.bytes))), file.error);
    }
}

} // namespace Lzk::TestFiles
