#pragma once

#include <QString>
#include <QStringView>

#include <array>

namespace Lzk::Bin {

// Fixed-width Latin-1 text fields of images: zero-filled after the text, and a reader
// demands a zero inside the field, so a field of width w carries at most w - 1 characters.

// Throws TreeImportFailure "Name misses 0 termination". The caller has checked that the
// width bytes lie in the image.
QString readTextField(const char *field, int width);
// Throws TreeExportFailure naming `item` when the text leaves no room for the zero, so that
// no image is written that its own reader refuses.
void writeTextField(char *field, int width, const QString &text, QStringView item);

template <size_t N> QString readTextField(const std::array<char, N> &field)
{
    return readTextField(field.data(), int(N));
}
template <size_t N>
void writeTextField(std::array<char, N> &field, const QString &text, QStringView item)
{
    writeTextField(field.data(), int(N), text, item);
}

// A text field at an image position, reached through a record view; the whole field is
// checked to lie in the image ("arrayPointer<char> out of bounds") before it is touched.
template <typename View> QString readTextAt(const View &view, quint32 position, int width)
{
    return readTextField(view.template arrayPointer<char>(position, width), width);
}
template <typename View>
void writeTextAt(
    const View &view, quint32 position, int width, const QString &text, QStringView item)
{
    writeTextField(view.template arrayPointer<char>(position, width), width, text, item);
}

} // namespace Lzk::Bin
