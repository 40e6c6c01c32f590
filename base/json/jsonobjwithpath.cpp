#include "jsonobjwithpath.h"

#include "configurationerrorjp.h"
#include "jsondetail.h"

namespace Lzk {

JsonObjWithPath JsonObjWithPath::fromFile(const QString &fileName)
{
    return fromData(JsonDetail::readFile(fileName), fileName);
}

JsonObjWithPath JsonObjWithPath::fromData(const QByteArray &data, const QString &rootName)
{
    const QJsonDocument document = JsonDetail::parseDocument(data);
    if (!document.isObject())
        throw ConfigurationErrorJP(JsonPath(), QStringLiteral("File is not a JSON object."));
    return {document.object(), JsonPath(rootName)};
}

std::optional<JsonObjWithPath> JsonObjWithPath::parseObjPhps(const QString &key) const
{
    const QJsonValue value = object.value(key);
    if (!value.isObject())
        return std::nullopt;
    return JsonObjWithPath(value.toObject(), path.cd(key));
}

std::optional<JsonArrWithPath> JsonObjWithPath::parseArrayPhps(const QString &key) const
{
    const QJsonValue value = object.value(key);
    if (!value.isArray())
        return std::nullopt;
    return JsonArrWithPath(value.toArray(), path.cd(key));
}

std::optional<double> JsonObjWithPath::parseDoublePhps(const QString &key) const
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return std::nullopt;
    return value.toDouble();
}

JsonObjWithPath JsonObjWithPath::parseObject(const QString &key) const
{
    if (std::optional<JsonObjWithPath> member = parseObjPhps(key))
        return *member;
    throw ConfigurationErrorJP(path.cd(key), QStringLiteral("Expected an object."));
}

JsonArrWithPath JsonObjWithPath::parseArray(const QString &key) const
{
    if (std::optional<JsonArrWithPath> member = parseArrayPhps(key))
        return *member;
    throw ConfigurationErrorJP(path.cd(key), QStringLiteral("Expected an array."));
}

JsonArrWithPath JsonObjWithPath::parseArrayOrEmpty(const QString &key) const
{
    return parseArrayPhps(key).value_or(JsonArrWithPath());
}

QString JsonObjWithPath::parseString(const QString &key) const
{
    const QJsonValue value = object.value(key);
    if (!value.isString())
        throw ConfigurationErrorJP(path.cd(key), QStringLiteral("Expected a string."));
    return value.toString();
}

QString JsonObjWithPath::tryParseString(const QString &key, const QString &fallback) const
{
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString() : fallback;
}

double JsonObjWithPath::parseDouble(const QString &key) const
{
    if (std::optional<double> member = parseDoublePhps(key))
        return *member;
    throw ConfigurationErrorJP(path.cd(key), QStringLiteral("Expected a number."));
}

double JsonObjWithPath::tryParseDouble(const QString &key, double fallback) const
{
    return parseDoublePhps(key).value_or(fallback);
}

int JsonObjWithPath::parseInt(const QString &key) const
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        throw ConfigurationErrorJP(path.cd(key), QStringLiteral("Expected an integer."));
    return JsonDetail::intOrZero(value);
}

int JsonObjWithPath::tryParseInt(const QString &key, int fallback) const
{
    return JsonDetail::wholeInt(object.value(key)).value_or(fallback);
}

bool JsonObjWithPath::parseBoolean(const QString &key) const
{
    const QJsonValue value = object.value(key);
    if (!value.isBool())
        throw ConfigurationErrorJP(path.cd(key), QStringLiteral("Expected a boolean."));
    return value.toBool();
}

bool JsonObjWithPath::tryParseBoolean(const QString &key, bool fallback) const
{
    return object.contains(key) ? parseBoolean(key) : fallback;
}

VendorId JsonObjWithPath::parseVid(const QString &key) const
{
    const int value = parseInt(key);
    if (static_cast<unsigned>(value) > 255U)
        throw ConfigurationErrorJP(path.cd(key), QStringLiteral("Expected VendorId"));
    return VendorId(value);
}

PresetTypeId JsonObjWithPath::parsePti(const QString &key) const
{
    return PresetTypeId(parseInt(key));
}

DeviceTypeId JsonObjWithPath::parseDti(const QString &key) const
{
    const int value = parseInt(key);
    if (static_cast<unsigned>(value) > 65535U)
        throw ConfigurationErrorJP(path.cd(key), QStringLiteral("Expected DeviceTypeId"));
    return DeviceTypeId(value);
}

quint16 JsonObjWithPath::parseUInt16(const QString &key) const
{
    const int value = parseInt(key);
    if (static_cast<unsigned>(value) > 65535U)
        throw ConfigurationErrorJP(path.cd(key),
                                   QStringLiteral("Value %1 outside allowed range.").arg(value));
    return static_cast<quint16>(value);
}

QList<double> JsonObjWithPath::parseFloatVector(const QString &key) const
{
    return parseArray(key).asFloatVector();
}

QPointF JsonObjWithPath::parseQPointF(const QString &key) const
{
    return parseArray(key).asQPointF();
}

QPointF JsonObjWithPath::tryParseQPointF(const QString &key, const QPointF &fallback) const
{
    const std::optional<JsonArrWithPath> member = parseArrayPhps(key);
    return member ? member->asQPointFOr(fallback) : fallback;
}

QPolygonF JsonObjWithPath::parsePolygonF(const QString &key) const
{
    return parseArray(key).asPolygonF();
}

Point JsonObjWithPath::parsePoint(const QString &key) const
{
    return parseArray(key).asPoint();
}

Point JsonObjWithPath::tryParsePoint(const QString &key, const Point &fallback) const
{
    const std::optional<JsonArrWithPath> member = parseArrayPhps(key);
    return member ? member->asPointOr(fallback) : fallback;
}

QStringList JsonObjWithPath::parseStringList(const QString &key) const
{
    return parseArray(key).asStringList();
}

} // namespace Lzk
