#include <base/config/modelconfigrepo.h>
#include <base/core/exception.h>
#include <base/json/configurationerrorjp.h>
#include <base/json/jsonobjwithpath.h>
#include <base/presettree/tiaddr.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace Lzk;

namespace {

const QString builtIn = QStringLiteral(":/zkx/model_config.json");

using Interval = ModelConfigRepo::Interval;

DeviceSpecMini spec(int vendor, int type, QList<quint16> models = {})
{
    return {VendorId(vendor), DeviceTypeId{type}, std::move(models)};
}

TIAddr addr(const char *text)
{
    return TIAddr::fromString(QString::fromLatin1(text));
}

class BuiltInModelConfig : public ::testing::Test
{
protected:
    void SetUp() override { m_repo.addModelInfoFromFile(builtIn); }

    ModelConfigRepo m_repo;
};

// Loads `json` from a file and returns the error message, the folder written as "<dir>".
class ModelConfigFile
{
public:
    QString errorOf(const QByteArray &json, ModelConfigRepo &repo) const
    {
        const QString fileName = m_dir.filePath(QStringLiteral("m.json"));
        QFile file(fileName);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(json) < 0)
            return QStringLiteral("fixture not written");
        file.close();
        try {
            repo.addModelInfoFromFile(fileName);
        } catch (const Exception &e) {
            return e.message().replace(m_dir.path(), QStringLiteral("<dir>"));
        }
        return QStringLiteral("no exception");
    }

private:
    QTemporaryDir m_dir;
};

QString configError(const char *subject, const char *reason)
{
    return QStringLiteral("ConfigurationError: Couldn't parse \"%1\": %2")
        .arg(QLatin1String(subject), QLatin1String(reason));
}

} // namespace

TEST_F(BuiltInModelConfig, limitsByVendor)
{
    struct Case
    {
        const char *what;
        int presetType;
        DeviceSpecMini spec;
        const char *address;
        std::optional<Interval> expected;
    };
    const Case cases[] = {
        {"vendor 4 eq gain",
         4001,
         spec(4, 176, {1}),
         "/device/input[2]/eq[5]/gain",
         Interval{-25, 15}},
        {"vendor 4 quality",
         4001,
         spec(4, 0),
         "/device/input[0]/eq[0]/quality",
         Interval{0.25, 50}},
        {"vendor 49 analog gain", 4001, spec(49, 1), "/device/analog-gain", Interval{0, 40}},
        {"vendor 1 has no eq limits",
         4001,
         spec(1, 176, {1}),
         "/device/input[2]/eq[5]/gain",
         std::nullopt},
        {"vendor 1 delay",
         4001,
         spec(1, 176, {1}),
         "/device/input[0]/delay192",
         Interval{0, 384000}},
        {"6501 any type and models",
         6501,
         spec(36, 999, {1, 2, 3}),
         "/device/output/eq[3]/frequency",
         Interval{20, 200}},
        {"6501 filter", 6501, spec(36, 0), "/device/output/filter[0]/frequency", Interval{20, 200}},
        {"pattern depth must match", 6501, spec(36, 0), "/device/output/eq[3]", std::nullopt},
        {"2100 threshold",
         2100,
         spec(39, 0),
         "/device/output[3]/band-peaklimiter/threshold-vpk",
         Interval{3.8, 3886.8}},
        {"2100 fir taps",
         2100,
         spec(39, 0),
         "/device/output[0]/crossover-fir/taps",
         Interval{128, 16384}},
        {"2100 limiter eq",
         2100,
         spec(39, 0),
         "/device/output[1]/band-rmslimiter/eq[2]/gain",
         Interval{0, 12}},
        {"vendor of another preset type", 2100, spec(4, 0), "/device/analog-gain", std::nullopt},
        {"preset type without entry", 4002, spec(4, 0), "/device/analog-gain", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(m_repo.limits(PresetTypeId{c.presetType}, c.spec, addr(c.address)), c.expected);
    }
}

TEST_F(BuiltInModelConfig, hardwareParameterFallbacks)
{
    EXPECT_EQ(m_repo.adcIn_dBu(spec(29, 273, {3, 4})), 8.15);
    EXPECT_EQ(m_repo.defaultSensitivity_dBu(spec(29, 273)), 8.15);
    // Vendor 50 lacks the ADC level: the type entry fills it in, its own sensitivity wins.
    EXPECT_EQ(m_repo.adcIn_dBu(spec(50, 273)), 28.15);
    EXPECT_EQ(m_repo.defaultSensitivity_dBu(spec(50, 273)), 24.0);
    EXPECT_EQ(m_repo.adcIn_dBu(spec(7, 273)), 28.15);
    EXPECT_EQ(m_repo.defaultSensitivity_dBu(spec(7, 273)), 28.15);

    EXPECT_EQ(m_repo.adcIn_dBu(spec(4, 176, {1})), 22.6);
    EXPECT_EQ(m_repo.adcIn_dBu(spec(49, 176, {1})), 22.6);
    EXPECT_EQ(m_repo.adcIn_dBu(spec(4, 176, {1, 1})), std::nullopt);
    EXPECT_EQ(m_repo.defaultSensitivity_dBu(spec(4, 176, {1})), std::nullopt);
    EXPECT_EQ(m_repo.adcIn_dBu(spec(4, 177, {1})), std::nullopt);
}

TEST_F(BuiltInModelConfig, ampChannels)
{
    const ModelConfigRepo::AmpChannel expected{33.6, 10.417150};
    EXPECT_EQ(m_repo.ampChannel(spec(4, 176, {1}), 0, 3), expected);
    EXPECT_EQ(m_repo.ampChannel(spec(4, 176, {1}), 0, 0), expected);
    EXPECT_EQ(m_repo.ampChannel(spec(4, 176, {1}), 0, 4), std::nullopt);
    EXPECT_EQ(m_repo.ampChannel(spec(4, 176, {1}), 0, -1), std::nullopt);
    EXPECT_EQ(m_repo.ampChannel(spec(4, 176, {1}), 1, 0), std::nullopt);
    EXPECT_EQ(m_repo.ampChannel(spec(4, 176, {2}), 0, 0), std::nullopt);
    EXPECT_EQ(m_repo.ampChannel(spec(29, 273), 0, 0), std::nullopt);
}

TEST(ModelConfigRepo, modelEntryFallsBackToVendorEntry)
{
    ModelConfigFile file;
    ModelConfigRepo repo;
    ASSERT_EQ(file.errorOf(R"({"preset_limits": [
        {"pti": 1, "vid": 2, "dti": 3, "mid": 4, "limits": {"/a[*]/b": [1, 2]}},
        {"pti": 1, "vid": 2, "limits": {"/a[*]/b": [5, 6], "/a[*]/c": [7, 8]}}],
        "hardware_params": []})",
                           repo),
              QStringLiteral("no exception"));
    EXPECT_EQ(repo.limits(PresetTypeId{1}, spec(2, 3, {4}), addr("/a[0]/b")), (Interval{1, 2}));
    EXPECT_EQ(repo.limits(PresetTypeId{1}, spec(2, 3, {4}), addr("/a[0]/c")), (Interval{7, 8}));
    EXPECT_EQ(repo.limits(PresetTypeId{1}, spec(2, 3, {5}), addr("/a[0]/b")), (Interval{5, 6}));
    EXPECT_EQ(repo.limits(PresetTypeId{1}, spec(2, 3, {4, 4}), addr("/a[0]/b")), (Interval{5, 6}));
}

TEST(ModelConfigRepo, limitKeysInAscendingTextOrder)
{
    const JsonObjWithPath limits = JsonObjWithPath::fromData(
        R"({"/a[0]/b": [3, 4], "/a[*]/b": [1, 2], "/z, /y[1]": [0, 0], "/m": [5, 5]})", "t");
    const ModelConfigRepo::Limits built = ModelConfigRepo::buildLimitsFromJson(limits);
    ASSERT_EQ(built.size(), 4);
    EXPECT_EQ(built[0].pattern, TIBAddr::fromString(u"/a[*]/b"));
    EXPECT_EQ(built[1].pattern, TIBAddr::fromString(u"/a[0]/b"));
    EXPECT_EQ(built[2].lower, 5.0);
    EXPECT_EQ(built[3].pattern.size(), 2);

    ModelConfigRepo repo;
    ModelConfigFile file;
    ASSERT_EQ(file.errorOf(R"({"preset_limits": [{"pti": 1, "vid": 2, "limits":
        {"/a[0]/b": [3, 4], "/a[*]/b": [1, 2], "/z, /y[1]": [-1, 1]}}], "hardware_params": []})",
                           repo),
              QStringLiteral("no exception"));
    // "[*]" sorts before "[0]", so the wildcard decides.
    EXPECT_EQ(repo.limits(PresetTypeId{1}, spec(2, 0), addr("/a[0]/b")), (Interval{1, 2}));
    EXPECT_EQ(repo.limits(PresetTypeId{1}, spec(2, 0), addr("/y[1]")), (Interval{-1, 1}));
}

TEST(ModelConfigRepo, ampKeys)
{
    const JsonObjWithPath entry = JsonObjWithPath::fromData(
        R"({"dti": 1, "amps": {"#01": [{"extgain_db": 1, "dac_out_dbu": 2}],
            "#1": [{"extgain_db": 3, "dac_out_dbu": 4}, {"extgain_db": 5, "dac_out_dbu": 6}],
            "x0": 7, "#2": []}})",
        "t");
    const QHash<int, QList<ModelConfigRepo::AmpChannel>> amps = ModelConfigRepo::parseAmps(entry);
    EXPECT_EQ(amps.size(), 2);
    EXPECT_EQ(amps.value(1), (QList<ModelConfigRepo::AmpChannel>{{3, 4}, {5, 6}}));
    EXPECT_TRUE(amps.contains(2));
    EXPECT_TRUE(ModelConfigRepo::parseAmps(JsonObjWithPath::fromData("{}", "t")).isEmpty());
}

TEST(ModelConfigRepo, laterFileReplacesPerKey)
{
    ModelConfigRepo repo;
    repo.addModelInfoFromFile(builtIn);
    ModelConfigFile file;
    ASSERT_EQ(file.errorOf(R"({"preset_limits": [{"pti": 6501, "vid": 1, "limits": {}}],
        "hardware_params": [{"dti": 273, "default_sensitivity_dbu": 1.5}]})",
                           repo),
              QStringLiteral("no exception"));
    // The preset type's limits are replaced as a whole; others stay.
    EXPECT_EQ(repo.limits(PresetTypeId{6501}, spec(36, 0), addr("/device/output/eq[0]/frequency")),
              std::nullopt);
    EXPECT_EQ(repo.limits(PresetTypeId{4001}, spec(4, 0), addr("/device/analog-gain")),
              (Interval{0, 40}));
    EXPECT_EQ(repo.defaultSensitivity_dBu(spec(7, 273)), 1.5);
    EXPECT_EQ(repo.adcIn_dBu(spec(7, 273)), std::nullopt);
    EXPECT_EQ(repo.adcIn_dBu(spec(29, 273)), 8.15);
}

TEST(ModelConfigRepo, malformedFiles)
{
    struct Case
    {
        const char *what;
        const char *json;
        QString message;
    };
    const auto at = [](const char *path, const char *reason) {
        return configError((QByteArray("<dir>/m.json::$") + path).constData(), reason);
    };
    const Case cases[] = {
        {"not JSON", "{", QString()},
        {"array at the top", "[]", configError("::$", "File is not a JSON object.")},
        {"no preset_limits",
         R"({"hardware_params": []})",
         at(".preset_limits", "Expected an array.")},
        {"preset_limits no array",
         R"({"preset_limits": {}, "hardware_params": []})",
         at(".preset_limits", "Expected an array.")},
        {"element no object",
         R"({"preset_limits": [3], "hardware_params": []})",
         at(".preset_limits", "Expected an array of objects.")},
        {"pti missing",
         R"({"preset_limits": [{"vid": 1, "limits": {}}], "hardware_params": []})",
         at(".preset_limits[0].pti", "Expected an integer.")},
        {"vid out of range",
         R"({"preset_limits": [{"pti": 1, "vid": 256, "limits": {}}], "hardware_params": []})",
         at(".preset_limits[0].vid", "Expected VendorId")},
        {"dti without mid",
         R"({"preset_limits": [{"pti": 1, "vid": 1, "dti": 2, "limits": {}}],
             "hardware_params": []})",
         at(".preset_limits[0].mid", "Expected an integer.")},
        {"mid out of range",
         R"({"preset_limits": [{"pti": 1, "vid": 1, "dti": 2, "mid": 70000, "limits": {}}],
             "hardware_params": []})",
         at(".preset_limits[0].mid", "Value 70000 outside allowed range.")},
        {"limits missing",
         R"({"preset_limits": [{"pti": 1, "vid": 1}], "hardware_params": []})",
         at(".preset_limits[0].limits", "Expected an object.")},
        {"interval of three",
         R"({"preset_limits": [{"pti": 1, "vid": 1, "limits": {"/a": [1, 2, 3]}}]})",
         at(".preset_limits[0].limits./a", "Expecting an interval")},
        {"interval no array",
         R"({"preset_limits": [{"pti": 1, "vid": 1, "limits": {"/a": 7}}]})",
         at(".preset_limits[0].limits./a", "Expecting an interval")},
        {"descending interval",
         R"({"preset_limits": [{"pti": 1, "vid": 1, "limits": {"/a": [6, 5]}}]})",
         at(".preset_limits[0].limits./a", "Must be in ascending order")},
        {"key no address",
         R"({"preset_limits": [{"pti": 1, "vid": 1, "limits": {"a/b": [1, 2]}}]})",
         QStringLiteral("Address \"a/b\" invalid: must start with a '/'")},
        {"hardware_params missing",
         R"({"preset_limits": []})",
         at(".hardware_params", "Expected an array.")},
        {"hardware dti missing",
         R"({"preset_limits": [], "hardware_params": [{"vid": 1}]})",
         at(".hardware_params[0].dti", "Expected an integer.")},
        {"hardware dti out of range",
         R"({"preset_limits": [], "hardware_params": [{"dti": -1}]})",
         at(".hardware_params[0].dti", "Expected DeviceTypeId")},
        {"mid without vid",
         R"({"preset_limits": [], "hardware_params": [{"dti": 1, "mid": 2}]})",
         at(".hardware_params[0].vid", "Expected an integer.")},
        {"amps no object",
         R"({"preset_limits": [], "hardware_params": [{"dti": 1, "amps": []}]})",
         at(".hardware_params[0].amps", "Expected an object.")},
        {"amp key not numeric",
         R"({"preset_limits": [], "hardware_params": [{"dti": 1, "amps": {"#a": []}}]})",
         at(".hardware_params[0].amps", "Keys must be numeric if starting with '#'")},
        {"amp value no array",
         R"({"preset_limits": [], "hardware_params": [{"dti": 1, "amps": {"#0": {}}}]})",
         at(".hardware_params[0].amps.#0", "Expected an array.")},
        {"channel no object",
         R"({"preset_limits": [], "hardware_params": [{"dti": 1, "amps": {"#0": [1]}}]})",
         at(".hardware_params[0].amps.#0", "Expected an array of objects.")},
        {"channel without dac level",
         R"({"preset_limits": [], "hardware_params":
             [{"dti": 1, "amps": {"#0": [{"extgain_db": 1}]}}]})",
         at(".hardware_params[0].amps.#0[0].dac_out_dbu", "Expected a number.")},
    };
    ModelConfigFile file;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ModelConfigRepo repo;
        const QString message = file.errorOf(QByteArray(c.json), repo);
        if (c.message.isNull()) {
            EXPECT_TRUE(message.startsWith(configError("::$", "Failed parsing JSON:\n")))
                << message.toStdString();
        } else {
            EXPECT_EQ(message, c.message);
        }
    }
}

TEST(ModelConfigRepo, hardwareErrorKeepsTheFileLimits)
{
    ModelConfigRepo repo;
    ModelConfigFile file;
    EXPECT_NE(file.errorOf(R"({"preset_limits": [{"pti": 1, "vid": 2, "limits": {"/a": [0, 1]}}],
        "hardware_params": [{"dti": 1, "adc_in_dbu": 3}, {"dti": "x"}]})",
                           repo),
              QStringLiteral("no exception"));
    EXPECT_EQ(repo.limits(PresetTypeId{1}, spec(2, 0), addr("/a")), (Interval{0, 1}));
    EXPECT_EQ(repo.adcIn_dBu(spec(0, 1)), std::nullopt);
}

TEST(ModelConfigRepo, missingFile)
{
    ModelConfigRepo repo;
    try {
        repo.addModelInfoFromFile(QStringLiteral("/nonexistent/model_config.json"));
        ADD_FAILURE() << "no exception";
    } catch (const ConfigFileNotFoundError &e) {
        EXPECT_EQ(e.message(),
                  configError("/nonexistent/model_config.json", "Failed to open config file"));
    }
}

TEST(ModelConfigRepo, nonNumericHardwareFieldsStayEmpty)
{
    const ModelConfigRepo::HwParamsRepo hw = ModelConfigRepo::buildHwParamsRepoFromJson(
        JsonObjWithPath::fromData(
            R"({"e": [{"dti": 5, "adc_in_dbu": "22", "default_sensitivity_dbu": null}]})", "t")
            .parseArray("e")
            .asObjVector());
    ASSERT_TRUE(hw.byType.contains(DeviceTypeId{5}));
    EXPECT_FALSE(hw.byType.value(DeviceTypeId{5}).adcInDbu.has_value());
    EXPECT_FALSE(hw.byType.value(DeviceTypeId{5}).defaultSensitivityDbu.has_value());
}
