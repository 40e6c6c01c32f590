#include "jsonpath.h"

namespace Lzk {

JsonPath::JsonPath(const QString &rootName)
    : m_rootName(rootName)
{}

JsonPath JsonPath::cd(const QString &key) const
{
    JsonPath result = *this;
    result.m_steps.append(key);
    return result;
}

JsonPath JsonPath::at(int index) const
{
    JsonPath result = *this;
    result.m_steps.append(index);
    return result;
}

QString JsonPath::toString() const
{
    QString text = m_rootName + QStringLiteral("::$");
    for (const auto &step : m_steps) {
        if (const QString *key = std::get_if<QString>(&step))
            text += QLatin1Char('.') + *key;
        else
            text += QLatin1Char('[') + QString::number(std::get<int>(step)) + QLatin1Char(']');
    }
    return text;
}

} // namespace Lzk
