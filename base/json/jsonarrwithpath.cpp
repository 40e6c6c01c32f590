#include "jsonarrwithpath.h"

#include "configurationerrorjp.h"
#include "jsondetail.h"
#include "jsonobjwithpath.h"

namespace Lzk {

namespace {

// Coordinates read number by number; anything else is 0.
double coordinate(const QJsonArray &array, qsizetype i)
{
    return array.at(i).toDouble(0.0);
}

} // namespace

JsonArrWithPath JsonArrWithPath::fromFile(const QString &fileName)
{
    return fromData(JsonDetail::readFile(fileName), fileName);
}

JsonArrWithPath JsonArrWithPath::fromData(const QByteArray &data, const QString &rootName)
{
    const QJsonDocument document = JsonDetail::parseDocument(data);
    if (!document.isArray())
        throw ConfigurationErrorJP(JsonPath(), QStringLiteral("File is not a JSON array."));
    return {document.array(), JsonPath(rootName)};
}

QList<double> JsonArrWithPath::asFloatVector() const
{
    QList<double> result;
    result.reserve(array.size());
    for (const QJsonValue &value : array) {
        if (!value.isDouble())
            throw ConfigurationErrorJP(path, QStringLiteral("Expected an array of numbers."));
        result.append(value.toDouble());
    }
    return result;
}

QList<int> JsonArrWithPath::asIntList() const
{
    QList<int> result;
    result.reserve(array.size());
    for (const QJsonValue &value : array) {
        if (!value.isDouble())
            throw ConfigurationErrorJP(path, QStringLiteral("Expected an array of integers."));
        result.append(JsonDetail::intOrZero(value));
    }
    return result;
}

QStringList JsonArrWithPath::asStringList() const
{
    QStringList result;
    result.reserve(array.size());
    for (const QJsonValue &value : array) {
        if (!value.isString())
            throw ConfigurationErrorJP(path, QStringLiteral("Expected an array of strings."));
        result.append(value.toString());
    }
    return result;
}

QList<JsonObjWithPath> JsonArrWithPath::asObjVector() const
{
    QList<JsonObjWithPath> result;
    result.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QJsonValue value = array.at(i);
        if (!value.isObject())
            throw ConfigurationErrorJP(path, QStringLiteral("Expected an array of objects."));
        result.append({value.toObject(), path.at(static_cast<int>(i))});
    }
    return result;
}

QList<JsonArrWithPath> JsonArrWithPath::asArrVector() const
{
    QList<JsonArrWithPath> result;
    result.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QJsonValue value = array.at(i);
        if (!value.isArray())
            throw ConfigurationErrorJP(path, QStringLiteral("Expected an array of arrays."));
        result.append({value.toArray(), path.at(static_cast<int>(i))});
    }
    return result;
}

QPointF JsonArrWithPath::asQPointF() const
{
    if (array.size() != 2)
        throw ConfigurationErrorJP(path, QStringLiteral("Expecting an array with 2 coordinates."));
    return {coordinate(array, 0), coordinate(array, 1)};
}

QPointF JsonArrWithPath::asQPointFOr(const QPointF &fallback) const
{
    return array.size() == 2 ? asQPointF() : fallback;
}

Point JsonArrWithPath::asPoint() const
{
    if (array.size() != 3)
        throw ConfigurationErrorJP(path, QStringLiteral("Expecting an array with 3 coordinates."));
    return {coordinate(array, 0), coordinate(array, 1), coordinate(array, 2)};
}

Point JsonArrWithPath::asPointOr(const Point &fallback) const
{
    return array.size() == 3 ? asPoint() : fallback;
}

QPolygonF JsonArrWithPath::asPolygonF() const
{
    QPolygonF polygon;
    polygon.reserve(array.size() + 1);
    for (const QJsonValue &value : array) {
        const QJsonArray xy = value.toArray();
        if (!value.isArray() || xy.size() != 2)
            throw ConfigurationErrorJP(
                path, QStringLiteral("Expecting an array of 2-dim coordinates (x-z)."));
        polygon.append({coordinate(xy, 0), coordinate(xy, 1)});
    }
    if (!polygon.isEmpty())
        polygon.append(polygon.first());
    return polygon;
}

} // namespace Lzk
