#pragma once

#include <QByteArray>

namespace Lzk {

// The bytes of a fixed-size text field before its first zero byte. Without a zero inside the
// field, throws TreeImportFailure "Name misses 0 termination" when demanded, else gives the
// whole field. The caller has checked that `size` bytes at `field` lie in the image.
QByteArray nameFromFixedBuffer(const char *field, int size, bool demandTermination);

} // namespace Lzk
