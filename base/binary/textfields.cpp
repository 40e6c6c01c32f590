#include "textfields.h"

#include "binaryerrors.h"
#include "namefromfixedbuffer.h"

#include <algorithm>

namespace Lzk::Bin {

QString readTextField(const char *field, int width)
{
    return QString::fromLatin1(nameFromFixedBuffer(field, width, true));
}

void writeTextField(char *field, int width, const QString &text, QStringView item)
{
    const QByteArray latin1 = text.toLatin1();
    if (latin1.size() >= width)
        throw TreeExportFailure(
            QStringLiteral("Text of \"%1\" does not fit into %2 bytes: %3 characters")
                .arg(item)
                .arg(width)
                .arg(latin1.size()));
    std::fill_n(field, width, '\0');
    std::copy(latin1.cbegin(), latin1.cend(), field);
}

} // namespace Lzk::Bin
