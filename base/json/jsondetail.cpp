#include "jsondetail.h"

#include "configurationerrorjp.h"

#include <QFile>

#include <cmath>
#include <limits>

namespace Lzk::JsonDetail {

std::optional<int> wholeInt(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    if (d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max()
        || std::trunc(d) != d)
        return std::nullopt;
    return static_cast<int>(d);
}

int intOrZero(const QJsonValue &value)
{
    return wholeInt(value).value_or(0);
}

QByteArray readFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw ConfigFileNotFoundError(fileName);
    return file.readAll();
}

QJsonDocument parseDocument(const QByteArray &data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError)
        throw ConfigurationErrorJP(JsonPath(),
                                   QStringLiteral("Failed parsing JSON:\n") + error.errorString());
    return document;
}

} // namespace Lzk::JsonDetail
