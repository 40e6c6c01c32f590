#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace Lzl {

// The 50-byte model-information record (type 4) that simulated devices carry in their
// device-data extension.
QByteArray buildModelInfoExtension(const QString &name,
                                   quint16 modelId,
                                   std::optional<quint16> secondId,
                                   const QString &text);

} // namespace Lzl
