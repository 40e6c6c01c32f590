#pragma once

#include "jsonpath.h"

#include <base/core/point.h>

#include <QJsonArray>
#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QStringList>

namespace Lzk {

struct JsonObjWithPath;

// A JSON array and where it lies. Conversions throw ConfigurationErrorJP naming the array
// itself, also when a single element is at fault.
struct JsonArrWithPath
{
    JsonArrWithPath() = default;
    JsonArrWithPath(const QJsonArray &array, const JsonPath &path)
        : array(array)
        , path(path)
    {}

    // Throws ConfigFileNotFoundError when the file does not open.
    static JsonArrWithPath fromFile(const QString &fileName);
    static JsonArrWithPath fromData(const QByteArray &data, const QString &rootName);

    QList<double> asFloatVector() const;
    QList<int> asIntList() const;
    QStringList asStringList() const;
    QList<JsonObjWithPath> asObjVector() const;
    QList<JsonArrWithPath> asArrVector() const;
    // Coordinates that are no numbers read as 0.
    QPointF asQPointF() const;
    QPointF asQPointFOr(const QPointF &fallback) const;
    Point asPoint() const;
    Point asPointOr(const Point &fallback) const;
    // Closed: the first point once more at the end. An empty array gives an empty polygon.
    QPolygonF asPolygonF() const;

    QJsonArray array;
    JsonPath path;
};

} // namespace Lzk
