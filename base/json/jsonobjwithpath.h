#pragma once

#include "jsonarrwithpath.h"
#include "jsonpath.h"

#include <base/core/point.h>
#include <base/device/deviceids.h>

#include <QJsonObject>
#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QStringList>

#include <optional>

namespace Lzk {

// A JSON object and where it lies. Required reads return the value or throw
// ConfigurationErrorJP naming the member's path; "Phps" and "tryParse" reads do not throw
// for a missing member or one of another type. Integers are whole numbers within the signed
// 32-bit range; any other number reads as 0.
struct JsonObjWithPath
{
    JsonObjWithPath() = default;
    JsonObjWithPath(const QJsonObject &object, const JsonPath &path)
        : object(object)
        , path(path)
    {}

    // Throws ConfigFileNotFoundError when the file does not open.
    static JsonObjWithPath fromFile(const QString &fileName);
    static JsonObjWithPath fromData(const QByteArray &data, const QString &rootName);

    std::optional<JsonObjWithPath> parseObjPhps(const QString &key) const;
    std::optional<JsonArrWithPath> parseArrayPhps(const QString &key) const;
    std::optional<double> parseDoublePhps(const QString &key) const;

    JsonObjWithPath parseObject(const QString &key) const;
    JsonArrWithPath parseArray(const QString &key) const;
    // An empty array with the empty path when the member is no array.
    JsonArrWithPath parseArrayOrEmpty(const QString &key) const;

    QString parseString(const QString &key) const;
    QString tryParseString(const QString &key, const QString &fallback) const;
    double parseDouble(const QString &key) const;
    double tryParseDouble(const QString &key, double fallback) const;
    int parseInt(const QString &key) const;
    int tryParseInt(const QString &key, int fallback) const;
    bool parseBoolean(const QString &key) const;
    // Absent: the fallback; present with anything but true or false: throws.
    bool tryParseBoolean(const QString &key, bool fallback) const;

    VendorId parseVid(const QString &key) const;
    PresetTypeId parsePti(const QString &key) const;
    DeviceTypeId parseDti(const QString &key) const;
    quint16 parseUInt16(const QString &key) const;

    QList<double> parseFloatVector(const QString &key) const;
    QPointF parseQPointF(const QString &key) const;
    QPointF tryParseQPointF(const QString &key, const QPointF &fallback) const;
    QPolygonF parsePolygonF(const QString &key) const;
    Point parsePoint(const QString &key) const;
    Point tryParsePoint(const QString &key, const Point &fallback) const;
    QStringList parseStringList(const QString &key) const;

    QJsonObject object;
    JsonPath path;
};

} // namespace Lzk
