#pragma once

#include <base/core/recordcodec.h>

#include <QString>
#include <QtGlobal>

#include <typeinfo>

namespace Lzk {

// What it takes to resolve the 32-bit block positions of one image: where its bytes are,
// how many there are, and the device address at which the image is taken to start.
// Positions are checked as integers, so no pointer outside the image is ever formed.
struct PointerCorrection
{
    char *imageStart = nullptr;
    qsizetype imageSize = 0;
    quint32 baseAddress = 0;

    // Byte offset of `count` elements of elementSize bytes that begin with element `index`
    // of an array at `position`; -1 when they do not lie wholly inside the image.
    qint64 offsetOf(quint32 position, qint64 index, qint64 elementSize, qint64 count) const;
    // Offset of p from the image start; -1 when p lies outside [start, end).
    qint64 offsetOfPointer(const char *p) const;
};

[[noreturn]] void throwOutOfBounds(const char *operation, const std::type_info &type);

// A view of one packed record of type tX inside an image. It does not own the bytes: the
// image must outlive it. The whole record is checked to lie in the image when the view is made.
template <typename tX> class StructWrapperBase
{
public:
    StructWrapperBase(char *record, const PointerCorrection &correction)
        : m_record(record)
        , m_correction(correction)
    {
        const qint64 offset = correction.offsetOfPointer(record);
        if (offset < 0 || offset + binarySizeOf<tX>() > correction.imageSize)
            throwOutOfBounds("pointer", typeid(tX));
    }
    virtual ~StructWrapperBase() = default;

    char *rawRecord() const { return m_record; }
    const PointerCorrection &pointerCorrection() const { return m_correction; }

    // Element `index` of an array of T at `position`; throws TreeImportFailure
    // "pointer<T> out of bounds" unless the whole element lies in the image.
    template <typename T> char *pointer(quint32 position, int index) const
    {
        const qint64 offset = m_correction.offsetOf(position, index, binarySizeOf<T>(), 1);
        if (offset < 0)
            throwOutOfBounds("pointer", typeid(T));
        return m_correction.imageStart + offset;
    }

    // Start of `count` elements of T at `position`; throws TreeImportFailure
    // "arrayPointer<T> out of bounds" unless the whole array lies in the image.
    template <typename T> char *arrayPointer(quint32 position, int count) const
    {
        const qint64 offset = m_correction.offsetOf(position, 0, binarySizeOf<T>(), count);
        if (offset < 0)
            throwOutOfBounds("arrayPointer", typeid(T));
        return m_correction.imageStart + offset;
    }

    // The whole record as a value, through its field list.
    tX value() const { return loadRecord<tX>(m_record); }
    void setValue(const tX &record) { storeRecord(m_record, record); }

protected:
    // Read, change, write back: fields the change leaves alone keep their bytes.
    template <typename Change> void update(Change change)
    {
        tX record = value();
        change(record);
        setValue(record);
    }
    template <typename F> void setField(F tX::*field, F v)
    {
        update([&](tX &r) { r.*field = v; });
    }

private:
    char *m_record;
    PointerCorrection m_correction;
};

} // namespace Lzk
