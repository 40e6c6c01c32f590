#include "cuscondefinitionrecords.h"

#include <base/binary/namefromfixedbuffer.h>

namespace Lzk {

std::string textOfField(const char *field, int width)
{
    return nameFromFixedBuffer(field, width, false).toStdString();
}

} // namespace Lzk
