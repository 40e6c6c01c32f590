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

} // namespace Lzk::Bin
