#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace Lzk::JsonDetail {

// Shared by the object and array readers only.

// A whole number within the signed 32-bit range; nothing for any other value.
std::optional<int> wholeInt(const QJsonValue &value);
// 0 for a number that is no such integer; the caller has checked that it is a number.
int intOrZero(const QJsonValue &value);
// Throws ConfigFileNotFoundError when the file does not open.
QByteArray readFile(const QString &fileName);
// Throws ConfigurationErrorJP with the empty path on a syntax error.
QJsonDocument parseDocument(const QByteArray &data);

} // namespace Lzk::JsonDetail
