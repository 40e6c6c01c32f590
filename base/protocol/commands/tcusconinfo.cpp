#include "tcusconinfo.h"

#include <algorithm>

namespace Lzk {

std::array<char, tCusConInfo::idSize> tCusConInfo::idField(const QString &text)
{
    std::array<char, idSize> field{};
    const QByteArray latin1 = text.left(idSize).toLatin1();
    std::copy_n(latin1.constData(), std::min<qsizetype>(latin1.size(), idSize), field.begin());
    return field;
}

} // namespace Lzk
