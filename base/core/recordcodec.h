#pragma once

#include <base/core/littleendian.h>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <optional>
#include <type_traits>

namespace Lzk {

// Packed wire and file records are described once, by a field list that both the reader and
// the writer walk, so load and store cannot disagree:
//
//     struct tExample
//     {
//         static constexpr qsizetype byteSize = 7;
//         quint16 id = 0;
//         std::array<quint8, 4> bytes{};
//         Kind kind = Kind::None; // enum class with a one-byte underlying type
//
//         template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
//         {
//             io(r.id, r.bytes, r.kind);
//         }
//     };
//
// Fields are little-endian numbers, enums (as their underlying type), std::array of fields,
// and nested records. `describedSize<R>()` counts the described bytes at compile time; every
// read and write checks it against `R::byteSize`.

template <typename T> struct IsStdArray : std::false_type
{};
template <typename T, size_t N> struct IsStdArray<std::array<T, N>> : std::true_type
{};

template <typename T>
concept PackedRecord = requires { T::byteSize; };

namespace detail {

struct SizeCounter
{
    qsizetype size = 0;

    template <typename... Fs> constexpr void operator()(Fs &...fields) { (count(fields), ...); }
    constexpr void skip(qsizetype n) { size += n; }

private:
    template <typename F> constexpr void count(F &field)
    {
        if constexpr (std::is_arithmetic_v<F> || std::is_enum_v<F>) {
            size += static_cast<qsizetype>(sizeof(F));
        } else if constexpr (IsStdArray<F>::value) {
            for (auto &element : field)
                count(element);
        } else {
            F::describe(*this, field);
        }
    }
};

} // namespace detail

// Bytes the field list of R describes.
template <typename R> constexpr qsizetype describedSize()
{
    R record{};
    detail::SizeCounter counter;
    R::describe(counter, record);
    return counter.size;
}

// A bounds-checked little-endian cursor over bytes it does not own. The first read that
// would pass the end stops the cursor: that read and every later one yield zeros, and
// error() says what was cut short and where.
class RecordReader
{
public:
    explicit RecordReader(QByteArrayView bytes, qsizetype offset = 0)
        : m_bytes(bytes)
        , m_pos(offset)
    {
        if (offset < 0 || offset > bytes.size())
            fail(0);
    }

    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    qsizetype position() const { return m_pos; }
    qsizetype remaining() const { return ok() ? m_bytes.size() - m_pos : 0; }
    bool atEnd() const { return remaining() == 0; }

    template <typename T> T get()
    {
        T value{};
        read(value);
        return value;
    }

    // Reads every field in order (the form that field lists use).
    template <typename... Fs> void operator()(Fs &...fields) { (read(fields), ...); }

    // The next n bytes as a view into the source; empty after a short read.
    QByteArrayView bytes(qsizetype n)
    {
        if (!take(n))
            return {};
        return m_bytes.sliced(m_pos - n, n);
    }

    void skip(qsizetype n) { take(n); }

private:
    template <typename F> void read(F &field)
    {
        if constexpr (std::is_arithmetic_v<F>) {
            if (take(sizeof(F)))
                field = loadLe<F>(m_bytes.data() + m_pos - qsizetype(sizeof(F)));
            else
                field = F{};
        } else if constexpr (std::is_enum_v<F>) {
            field = static_cast<F>(get<std::underlying_type_t<F>>());
        } else if constexpr (IsStdArray<F>::value) {
            for (auto &element : field)
                read(element);
        } else {
            F::describe(*this, field);
        }
    }

    bool take(qsizetype n)
    {
        if (!ok())
            return false;
        if (n < 0 || n > m_bytes.size() - m_pos) {
            fail(n);
            return false;
        }
        m_pos += n;
        return true;
    }

    void fail(qsizetype wanted)
    {
        m_error = QStringLiteral("Short read: %1 bytes wanted at offset %2 of %3")
                      .arg(wanted)
                      .arg(m_pos)
                      .arg(m_bytes.size());
    }

    QByteArrayView m_bytes;
    qsizetype m_pos = 0;
    QString m_error;
};

// The writing side: appends to a QByteArray, or fills a fixed region (a record slot inside
// an image) and refuses to pass its end, in which case nothing more is written and error()
// tells where.
class RecordWriter
{
public:
    // Appends to `out`, which grows as needed.
    explicit RecordWriter(QByteArray &out)
        : m_out(&out)
    {}
    // Writes into [data, data + size), never past it.
    RecordWriter(char *data, qsizetype size)
        : m_data(data)
        , m_size(size)
    {}

    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    qsizetype position() const { return m_pos; }

    template <typename T> void put(const T &value) { write(value); }
    template <typename... Fs> void operator()(const Fs &...fields) { (write(fields), ...); }

    void bytes(QByteArrayView data)
    {
        if (char *p = reserve(data.size()); p && !data.isEmpty())
            std::copy(data.begin(), data.end(), p);
    }

    // Zero bytes, for padding.
    void skip(qsizetype n)
    {
        if (char *p = reserve(n))
            std::fill(p, p + n, '\0');
    }

private:
    template <typename F> void write(const F &field)
    {
        if constexpr (std::is_arithmetic_v<F>) {
            if (char *p = reserve(sizeof(F)))
                storeLe<F>(p, field);
        } else if constexpr (std::is_enum_v<F>) {
            put(static_cast<std::underlying_type_t<F>>(field));
        } else if constexpr (IsStdArray<F>::value) {
            for (const auto &element : field)
                write(element);
        } else {
            F::describe(*this, field);
        }
    }

    char *reserve(qsizetype n)
    {
        if (!ok())
            return nullptr;
        if (m_out) {
            if (n < 0) {
                fail(n);
                return nullptr;
            }
            m_out->resize(m_out->size() + n);
            m_pos += n;
            return m_out->data() + m_out->size() - n;
        }
        if (n < 0 || n > m_size - m_pos) {
            fail(n);
            return nullptr;
        }
        m_pos += n;
        return m_data + m_pos - n;
    }

    void fail(qsizetype wanted)
    {
        m_error = QStringLiteral("Short write: %1 bytes at offset %2 of %3")
                      .arg(wanted)
                      .arg(m_pos)
                      .arg(m_size);
    }

    QByteArray *m_out = nullptr;
    char *m_data = nullptr;
    qsizetype m_size = 0;
    qsizetype m_pos = 0;
    QString m_error;
};

// One record at `offset`; nothing when the bytes end before the record does.
template <PackedRecord R> std::optional<R> readRecord(QByteArrayView bytes, qsizetype offset = 0)
{
    static_assert(describedSize<R>() == R::byteSize, "field list and byteSize disagree");
    RecordReader reader(bytes, offset);
    R record{};
    reader(record);
    if (!reader.ok())
        return std::nullopt;
    return record;
}

// A record from a region the caller has already checked to hold R::byteSize bytes.
template <PackedRecord R> R loadRecord(const char *p)
{
    return *readRecord<R>(QByteArrayView(p, R::byteSize));
}

// Stores R::byteSize bytes at p, which the caller has checked.
template <PackedRecord R> void storeRecord(char *p, const R &record)
{
    static_assert(describedSize<R>() == R::byteSize, "field list and byteSize disagree");
    RecordWriter writer(p, R::byteSize);
    writer(record);
    Q_ASSERT(writer.ok());
}

template <PackedRecord R> QByteArray recordBytes(const R &record)
{
    QByteArray out(R::byteSize, '\0');
    storeRecord(out.data(), record);
    return out;
}

} // namespace Lzk
