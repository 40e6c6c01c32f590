#include "modelinfoextension.h"

#include <QtEndian>

#include <cstring>

namespace Lzl {

namespace {

constexpr int modelInfoSize = 50;
constexpr int modelInfoNameSize = 24;
constexpr int modelInfoTextSize = 18;

void putLatin1(QByteArray &record, int offset, int size, const QString &text)
{
    const QByteArray bytes = text.toLatin1().left(size);
    std::memcpy(record.data() + offset, bytes.constData(), size_t(bytes.size()));
}

} // namespace

QByteArray buildModelInfoExtension(const QString &name,
                                   quint16 modelId,
                                   std::optional<quint16> secondId,
                                   const QString &text)
{
    QByteArray record(modelInfoSize, '\0');
    auto *bytes = reinterpret_cast<uchar *>(record.data());
    bytes[0] = 4;
    bytes[1] = modelInfoSize;
    putLatin1(record, 2, modelInfoNameSize, name);
    qToLittleEndian<quint16>(modelId, bytes + 26);
    if (secondId) {
        bytes[28] = 1;
        qToLittleEndian<quint16>(*secondId, bytes + 30);
    }
    putLatin1(record, 32, modelInfoTextSize, text);
    return record;
}

} // namespace Lzl
