#include <base/json/configurationerrorjp.h>
#include <base/json/jsonarrwithpath.h>
#include <base/json/jsonobjwithpath.h>
#include <base/json/jsonpath.h>
#include <tests/testdata.h>

#include <gtest/gtest.h>

#include <functional>

using namespace Lzk;

namespace {


JsonObjWithPath doc(const char *json)
{
    return JsonObjWithPath::fromData(QByteArray(json), QStringLiteral("t.json"));
}

// The message of what `read` throws, or "no exception".
QString errorOf(const std::function<void()> &read)
{
    try {
        read();
    } catch (const ConfigurationError &e) {
        return e.message();
    }
    return QStringLiteral("no exception");
}

QString jp(const char *path, const char *reason)
{
    return QStringLiteral("ConfigurationError: Couldn't parse \"%1\": %2")
        .arg(QLatin1String(path), QLatin1String(reason));
}

} // namespace

TEST(JsonPath, text)
{
    EXPECT_EQ(JsonPath().toString(), QStringLiteral("::$"));
    EXPECT_EQ(JsonPath(QStringLiteral("model_config.json")).cd("amps").at(3).cd("name").toString(),
              QStringLiteral("model_config.json::$.amps[3].name"));
    // Keys as they are, indexes in plain decimal.
    EXPECT_EQ(JsonPath(QStringLiteral("r")).cd("a.b[c]").at(0).at(-1).at(120).toString(),
              QStringLiteral("r::$.a.b[c][0][-1][120]"));
    const JsonPath root(QStringLiteral("r"));
    const JsonPath child = root.cd("x");
    EXPECT_EQ(root.toString(), QStringLiteral("r::$"));
    EXPECT_EQ(child.toString(), QStringLiteral("r::$.x"));
    EXPECT_EQ(ConfigurationErrorJP(child, QStringLiteral("Why.")).message(), jp("r::$.x", "Why."));
}

TEST(JsonReaders, documentErrors)
{
    const QString missing = testDataDir() + QStringLiteral("/missing.json");
    EXPECT_EQ(errorOf([&] { JsonObjWithPath::fromFile(missing); }),
              jp(missing.toUtf8().constData(), "Failed to open config file"));
    EXPECT_THROW(JsonArrWithPath::fromFile(missing), ConfigFileNotFoundError);

    EXPECT_EQ(errorOf([&] { JsonObjWithPath::fromFile(testDataDir() + QStringLiteral("/array.json")); }),
              jp("::$", "File is not a JSON object."));
    EXPECT_EQ(errorOf([&] { JsonArrWithPath::fromFile(testDataDir() + QStringLiteral("/object.json")); }),
              jp("::$", "File is not a JSON array."));
    const QString syntax = errorOf([] { doc("{\"a\": }"); });
    EXPECT_TRUE(syntax.startsWith(jp("::$", "Failed parsing JSON:\n"))) << syntax.toStdString();
    EXPECT_GT(syntax.size(), jp("::$", "Failed parsing JSON:\n").size());

    const JsonObjWithPath fromFile = JsonObjWithPath::fromFile(testDataDir() + "/object.json");
    EXPECT_EQ(fromFile.path.toString(), testDataDir() + QStringLiteral("/object.json::$"));
    const QList<JsonObjWithPath> amps = fromFile.parseArray("amps").asObjVector();
    ASSERT_EQ(amps.size(), 3);
    EXPECT_EQ(amps[2].path.toString(), testDataDir() + QStringLiteral("/object.json::$.amps[2]"));
    EXPECT_EQ(
        errorOf([&] { amps[2].parseString("name"); }),
        jp((testDataDir() + "/object.json::$.amps[2].name").toUtf8().constData(), "Expected a string."));
    EXPECT_EQ(JsonArrWithPath::fromFile(testDataDir() + "/array.json").asIntList(),
              (QList<int>{1, 2, 3}));
}

TEST(JsonReaders, integerRule)
{
    const JsonObjWithPath o = doc(R"({"half": 1.5, "big": 3000000000, "neg": -7, "str": "7",
        "vid": 255, "vid2": 256, "vidNeg": -1, "u16": 65535, "u16big": 70000, "whole": 4.0})");
    struct Case
    {
        const char *what;
        std::function<QVariant()> read;
        QVariant value;    // when no error is expected
        const char *error; // full message or nullptr
    };
    const Case cases[] = {
        {"fraction reads 0", [&] { return QVariant(o.parseInt("half")); }, 0, nullptr},
        {"beyond int reads 0", [&] { return QVariant(o.parseInt("big")); }, 0, nullptr},
        {"negative", [&] { return QVariant(o.parseInt("neg")); }, -7, nullptr},
        {"whole double", [&] { return QVariant(o.parseInt("whole")); }, 4, nullptr},
        {"string",
         [&] { return QVariant(o.parseInt("str")); },
         {},
         "t.json::$.str\": Expected an integer."},
        {"missing",
         [&] { return QVariant(o.parseInt("none")); },
         {},
         "t.json::$.none\": Expected an integer."},
        {"vid 255", [&] { return QVariant(toInt(o.parseVid("vid"))); }, 255, nullptr},
        {"vid 256",
         [&] { return QVariant(toInt(o.parseVid("vid2"))); },
         {},
         "t.json::$.vid2\": Expected VendorId"},
        {"vid -1",
         [&] { return QVariant(toInt(o.parseVid("vidNeg"))); },
         {},
         "t.json::$.vidNeg\": Expected VendorId"},
        {"vid 1.5", [&] { return QVariant(toInt(o.parseVid("half"))); }, 0, nullptr},
        {"dti 70000",
         [&] { return QVariant(toInt(o.parseDti("u16big"))); },
         {},
         "t.json::$.u16big\": Expected DeviceTypeId"},
        {"dti 65535", [&] { return QVariant(toInt(o.parseDti("u16"))); }, 65535, nullptr},
        {"pti unchecked", [&] { return QVariant(toInt(o.parsePti("neg"))); }, -7, nullptr},
        {"u16 max", [&] { return QVariant(o.parseUInt16("u16")); }, 65535, nullptr},
        {"u16 70000",
         [&] { return QVariant(o.parseUInt16("u16big")); },
         {},
         "t.json::$.u16big\": Value 70000 outside allowed range."},
        {"u16 -1",
         [&] { return QVariant(o.parseUInt16("vidNeg")); },
         {},
         "t.json::$.vidNeg\": Value -1 outside allowed range."},
        {"tryParseInt fraction", [&] { return QVariant(o.tryParseInt("half", 9)); }, 9, nullptr},
        {"tryParseInt big", [&] { return QVariant(o.tryParseInt("big", 9)); }, 9, nullptr},
        {"tryParseInt string", [&] { return QVariant(o.tryParseInt("str", 9)); }, 9, nullptr},
        {"tryParseInt ok", [&] { return QVariant(o.tryParseInt("neg", 9)); }, -7, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.error) {
            EXPECT_EQ(errorOf([&] { c.read(); }),
                      QStringLiteral("ConfigurationError: Couldn't parse \"")
                          + QLatin1String(c.error));
        } else {
            EXPECT_EQ(c.read().toInt(), c.value.toInt());
        }
    }
}

TEST(JsonReaders, typedMembers)
{
    const JsonObjWithPath o = doc(R"({"s": "text", "n": 2, "b": false, "nul": null,
        "o": {"x": 1}, "a": [1, 2.5], "strs": ["a", "b"]})");
    EXPECT_EQ(o.parseString("s"), QStringLiteral("text"));
    EXPECT_EQ(o.tryParseString("n", "d"), QStringLiteral("d"));
    EXPECT_EQ(o.parseDouble("n"), 2.0);
    EXPECT_EQ(o.tryParseDouble("s", 1.5), 1.5);
    EXPECT_EQ(o.parseDoublePhps("nul"), std::nullopt);
    EXPECT_FALSE(o.parseBoolean("b"));
    EXPECT_TRUE(o.tryParseBoolean("absent", true));
    EXPECT_FALSE(o.tryParseBoolean("b", true));
    EXPECT_EQ(o.parseObject("o").path.toString(), QStringLiteral("t.json::$.o"));
    EXPECT_EQ(o.parseObject("o").parseInt("x"), 1);
    EXPECT_FALSE(o.parseObjPhps("a").has_value());
    EXPECT_FALSE(o.parseArrayPhps("o").has_value());
    EXPECT_EQ(o.parseFloatVector("a"), (QList<double>{1.0, 2.5}));
    EXPECT_EQ(o.parseStringList("strs"), (QStringList{"a", "b"}));
    const JsonArrWithPath none = o.parseArrayOrEmpty("o");
    EXPECT_TRUE(none.array.isEmpty());
    EXPECT_EQ(none.path.toString(), QStringLiteral("::$"));
    EXPECT_EQ(o.parseArrayOrEmpty("a").path.toString(), QStringLiteral("t.json::$.a"));

    struct Case
    {
        std::function<void()> read;
        const char *message;
    };
    const Case cases[] = {
        {[&] { o.parseObject("a"); }, "t.json::$.a\": Expected an object."},
        {[&] { o.parseArray("nul"); }, "t.json::$.nul\": Expected an array."},
        {[&] { o.parseString("n"); }, "t.json::$.n\": Expected a string."},
        {[&] { o.parseDouble("s"); }, "t.json::$.s\": Expected a number."},
        {[&] { o.parseBoolean("n"); }, "t.json::$.n\": Expected a boolean."},
        // A present key must hold a boolean, null included.
        {[&] { o.tryParseBoolean("nul", true); }, "t.json::$.nul\": Expected a boolean."},
        {[&] { o.parseStringList("a"); }, "t.json::$.a\": Expected an array of strings."},
        {[&] { o.parseFloatVector("strs"); }, "t.json::$.strs\": Expected an array of numbers."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(errorOf(c.read),
                  QStringLiteral("ConfigurationError: Couldn't parse \"") + c.message);
    }
    // Keys are case-sensitive.
    EXPECT_THROW(o.parseString("S"), ConfigurationErrorJP);
}

TEST(JsonReaders, arrayConversions)
{
    const JsonObjWithPath o = doc(R"({"mixed": [{}, 3], "objs": [{"k": 1}, {"k": 2}],
        "arrs": [[1], []], "ints": [1, 2.5, -3], "badInts": [1, "2"],
        "xy": ["a", 2], "xyz": [1, 2, 3], "poly": [[0,0],[1,0],[1,1]], "badPoly": [[0,0],[1]],
        "empty": []})");
    const auto arr = [&](const char *key) { return o.parseArray(key); };

    EXPECT_EQ(errorOf([&] { arr("mixed").asObjVector(); }),
              jp("t.json::$.mixed", "Expected an array of objects."));
    const QList<JsonObjWithPath> objs = arr("objs").asObjVector();
    ASSERT_EQ(objs.size(), 2);
    EXPECT_EQ(objs[1].path.toString(), QStringLiteral("t.json::$.objs[1]"));
    EXPECT_EQ(objs[1].parseInt("k"), 2);
    const QList<JsonArrWithPath> arrs = arr("arrs").asArrVector();
    ASSERT_EQ(arrs.size(), 2);
    EXPECT_EQ(arrs[0].path.toString(), QStringLiteral("t.json::$.arrs[0]"));
    EXPECT_EQ(errorOf([&] { arr("objs").asArrVector(); }),
              jp("t.json::$.objs", "Expected an array of arrays."));

    EXPECT_EQ(arr("ints").asIntList(), (QList<int>{1, 0, -3}));
    EXPECT_EQ(errorOf([&] { arr("badInts").asIntList(); }),
              jp("t.json::$.badInts", "Expected an array of integers."));

    EXPECT_EQ(arr("xy").asQPointF(), QPointF(0, 2));
    EXPECT_EQ(errorOf([&] { arr("xyz").asQPointF(); }),
              jp("t.json::$.xyz", "Expecting an array with 2 coordinates."));
    EXPECT_EQ(arr("xyz").asQPointFOr({7, 7}), QPointF(7, 7));
    EXPECT_EQ(o.tryParseQPointF("xyz", {7, 7}), QPointF(7, 7));
    EXPECT_EQ(o.tryParseQPointF("missing", {7, 7}), QPointF(7, 7));
    // Two elements of any kind make a point; what is no number reads 0.
    EXPECT_EQ(o.tryParseQPointF("objs", {7, 7}), QPointF(0, 0));
    EXPECT_EQ(o.parseQPointF("xy"), QPointF(0, 2));

    EXPECT_EQ(o.parsePoint("xyz"), (Point{1, 2, 3}));
    EXPECT_EQ(errorOf([&] { o.parsePoint("xy"); }),
              jp("t.json::$.xy", "Expecting an array with 3 coordinates."));
    EXPECT_EQ(o.tryParsePoint("xy", {4, 5, 6}), (Point{4, 5, 6}));
    EXPECT_EQ(o.tryParsePoint("missing", {4, 5, 6}), (Point{4, 5, 6}));

    const QPolygonF poly = o.parsePolygonF("poly");
    ASSERT_EQ(poly.size(), 4);
    EXPECT_EQ(poly.first(), poly.last());
    EXPECT_EQ(poly[2], QPointF(1, 1));
    EXPECT_EQ(errorOf([&] { o.parsePolygonF("badPoly"); }),
              jp("t.json::$.badPoly", "Expecting an array of 2-dim coordinates (x-z)."));
    EXPECT_EQ(errorOf([&] { o.parsePolygonF("ints"); }),
              jp("t.json::$.ints", "Expecting an array of 2-dim coordinates (x-z)."));
    EXPECT_TRUE(o.parsePolygonF("empty").isEmpty());
}
