#pragma once

#include <QList>
#include <QString>

#include <variant>

namespace Lzk {

// Where a value lies in which JSON document: "model_config.json::$.amps[3].name".
class JsonPath
{
public:
    JsonPath() = default;
    explicit JsonPath(const QString &rootName);

    JsonPath cd(const QString &key) const;
    JsonPath at(int index) const;
    QString toString() const;

    const QString &rootName() const { return m_rootName; }

    friend bool operator==(const JsonPath &, const JsonPath &) = default;

private:
    QString m_rootName;
    QList<std::variant<QString, int>> m_steps;
};

} // namespace Lzk
