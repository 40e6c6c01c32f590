#include <app/qmlsupport/eqmodel.h>
#include <base/device/deviceenums.h>
#include <base/device/idtables.h>
#include <base/presettree/dpreset.h>
#include <base/presettree/treeitemaddresshelper.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <tests/domain/config/shippedrepotest.h>
#include <tests/support/logcapture.h>

namespace {

using Lzk::BiquadParam;
using Lzk::CusConEqValue;
using Lzk::Eqtype;
using Lzk::TIAddr;
using Zkq::EqModel;

CusConEqValue eqOf(const CusConEqValue::Bands &bands)
{
    return CusConEqValue(std::make_unique<const CusConEqValue::Bands>(bands));
}

CusConEqValue::Band band(Eqtype type, double freq, double gain, double q, bool active = true)
{
    return {BiquadParam{freq, type, q, gain}, active};
}

// The model's signals in the order they came.
class SignalLog
{
public:
    explicit SignalLog(EqModel &model)
    {
        const auto record = [this](const char *name) {
            return [this, name] { m_names.append(QString::fromLatin1(name)); };
        };
        QObject::connect(&model, &EqModel::eqHandleIdsChanged, &m_context, record("handles"));
        QObject::connect(&model, &EqModel::eqTypeIdsChanged, &m_context, record("types"));
        QObject::connect(&model, &EqModel::mainCurveChanged, &m_context, record("curve"));
        QObject::connect(&model, &EqModel::eqChanged, &m_context, record("eq"));
        QObject::connect(&model, &EqModel::isReadyChanged, &m_context, record("ready"));
    }

    // Space-separated, so that a failure prints readably.
    QString take() { return std::exchange(m_names, {}).join(u' '); }

private:
    QObject m_context;
    QStringList m_names;
};

class EqModelTest : public ShippedRepoTest
{
protected:
    // A model on its own EQ preset holding the bands.
    void initWith(const CusConEqValue::Bands &bands)
    {
        m_model.initWithVirtualPreset(s_repo);
        m_model.setEq(eqOf(bands));
    }

    static QList<double> gainsOf(const QList<QPointF> &curve)
    {
        QList<double> gains;
        for (const QPointF &p : curve)
            gains.append(p.y());
        return gains;
    }

    EqModel m_model;
};

TEST_F(EqModelTest, newModelHasAFlatLogSpacedCurveAndIsNotReady)
{
    EXPECT_FALSE(m_model.isReady());
    EXPECT_FALSE(m_model.eq().hasBands());
    EXPECT_TRUE(m_model.activeStates().isEmpty());
    EXPECT_TRUE(m_model.eqTypeIds().isEmpty());

    const QList<QPointF> curve = m_model.mainCurve();
    ASSERT_EQ(curve.size(), 100);
    EXPECT_DOUBLE_EQ(curve.first().x(), 20.0);
    EXPECT_NEAR(curve.last().x(), 20000.0, 1e-9);
    const double step = std::log(1000.0) / 99;
    for (qsizetype i = 0; i < curve.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(curve.at(i).x(), 20.0 * std::exp(double(i) * step), 1e-9);
        EXPECT_EQ(curve.at(i).y(), 0.0);
    }
}

TEST_F(EqModelTest, eqValueRoundTripsThroughTheVirtualPreset)
{
    const CusConEqValue value = eqOf({band(Eqtype::Bell, 1000.0, -3.5, 2.0),
                                      band(Eqtype::HighPass12, 80.5, -12.0, 0.7, false),
                                      band(Eqtype::HighShelf6, 8000.0, 4.0, 0.7)});
    SignalLog log(m_model);
    m_model.initWithVirtualPreset(s_repo);
    EXPECT_TRUE(m_model.isReady());
    EXPECT_EQ(m_model.eq(), eqOf({}));
    log.take();

    m_model.setEq(value);
    // Resizing the bands is the model's own structure change: no extra "eq" from it.
    EXPECT_EQ(log.take(), QStringLiteral("handles types curve eq"));
    EXPECT_EQ(m_model.eq(), value);
    EXPECT_EQ(m_model.eqTypeIds(), (QList<int>{4, 3, 7}));
    EXPECT_EQ(m_model.activeStates(), (QList<bool>{true, false, true}));
    EXPECT_EQ(m_model.eqHandleIds(), (QList<int>{0, 2}));

    // An edit read back as a value and given to another model reads back the same.
    m_model.moveBiquadHandleTo(0, 500.0, 1.0);
    const CusConEqValue edited = m_model.eq();
    EXPECT_EQ(edited.bands().at(0).first, (BiquadParam{500.0, Eqtype::Bell, 2.0, 1.0}));
    EqModel other;
    other.initWithVirtualPreset(s_repo);
    other.setEq(edited);
    EXPECT_EQ(other.eq(), edited);
    EXPECT_EQ(other.mainCurve(), m_model.mainCurve());

    // A value without a band list empties the preset.
    m_model.setEq(CusConEqValue());
    EXPECT_EQ(m_model.eq(), eqOf({}));
}

TEST_F(EqModelTest, handleDragStoresTheGainOfTheBandType)
{
    struct Case
    {
        Eqtype type;
        double draggedGain;
        double storedGain;
        double handleY;
    };
    const Case cases[] = {
        {Eqtype::Bell, -3.45, -3.5, -3.5},
        {Eqtype::Bell, 2.04, 2.0, 2.0},
        {Eqtype::Bell, -0.05, -0.1, -0.1},
        {Eqtype::LowShelf12, 5.55, 5.6, 5.6},
        {Eqtype::HighPass12, 4.0, -12.0, -3.0},
        {Eqtype::LowPass12, 4.0, -12.0, -3.0},
        {Eqtype::LowPass6, 4.0, -6.0, -3.0},
        {Eqtype::HighPass6, -20.0, -6.0, -3.0},
        {Eqtype::Allpass6, 4.0, 0.0, 0.0},
        {Eqtype::Allpass12, -4.0, 0.0, 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.type));
        SCOPED_TRACE(c.draggedGain);
        initWith({band(Eqtype::Bell, 100.0, 0.0, 1.0), band(c.type, 1000.0, 0.0, 1.0)});
        SignalLog log(m_model);

        m_model.moveBiquadHandleTo(1, 2500.0, c.draggedGain);

        EXPECT_EQ(log.take(), QStringLiteral("curve eq"));
        const CusConEqValue::Band stored = m_model.eq().bands().at(1);
        EXPECT_NEAR(stored.first.gain, c.storedGain, 1e-9);
        EXPECT_DOUBLE_EQ(stored.first.freq, 2500.0);
        const QList<QVariantMap> handles = m_model.handlePositions({1});
        ASSERT_EQ(handles.size(), 1);
        EXPECT_NEAR(handles.first().value(QStringLiteral("y")).toDouble(), c.handleY, 1e-9);
        EXPECT_DOUBLE_EQ(handles.first().value(QStringLiteral("x")).toDouble(), 2500.0);
    }
}

TEST_F(EqModelTest, mainCurveSumsTheActiveBands)
{
    initWith({band(Eqtype::Bell, 1000.0, 6.0, 2.0),
              band(Eqtype::LowShelf6, 100.0, -4.0, 0.7),
              band(Eqtype::Bell, 5000.0, 10.0, 1.0, false)});

    const QList<double> first = gainsOf(m_model.biquadCurve(0));
    const QList<double> second = gainsOf(m_model.biquadCurve(1));
    const QList<double> inactive = gainsOf(m_model.biquadCurve(2));
    const QList<QPointF> main = m_model.mainCurve();
    ASSERT_EQ(main.size(), 100);
    ASSERT_EQ(inactive.size(), 100);
    double peak = -100.0;
    for (qsizetype i = 0; i < main.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(main.at(i).y(), first.at(i) + second.at(i), 1e-9);
        EXPECT_NEAR(inactive.at(i), 0.0, 1e-12);
        EXPECT_EQ(main.at(i).x(), m_model.biquadCurve(0).at(i).x());
        peak = std::max(peak, first.at(i));
    }
    EXPECT_NEAR(peak, 6.0, 0.2);
    EXPECT_NEAR(second.first(), -4.0, 0.2);

    // With every band off the chain is flat, and there are no handles.
    SignalLog log(m_model);
    m_model.setActive(0, false);
    m_model.setActive(1, false);
    EXPECT_EQ(log.take(), QStringLiteral("curve eq handles curve eq handles"));
    EXPECT_TRUE(m_model.eqHandleIds().isEmpty());
    EXPECT_EQ(m_model.activeStates(), (QList<bool>{false, false, false}));
    for (const QPointF &p : m_model.mainCurve())
        EXPECT_NEAR(p.y(), 0.0, 1e-12);
}

TEST_F(EqModelTest, bandEditsWriteThePresetAndSignal)
{
    initWith({band(Eqtype::Bell, 1000.0, 6.0, 2.0), band(Eqtype::Bell, 200.0, -3.0, 1.0)});
    SignalLog log(m_model);

    m_model.setEqTypeId(1, int(Eqtype::HighShelf12));
    EXPECT_EQ(log.take(), QStringLiteral("curve eq types"));
    EXPECT_EQ(m_model.eqTypeIds(), (QList<int>{4, 8}));
    EXPECT_EQ(m_model.eqTypeName(1), QStringLiteral("High Shelf 12"));

    // Quality is cleaned to the item's range.
    m_model.setQuality(0, 0.01);
    EXPECT_EQ(log.take(), QStringLiteral("curve eq"));
    EXPECT_DOUBLE_EQ(m_model.quality(0), 0.1);
    m_model.setQuality(0, 5000.0);
    EXPECT_DOUBLE_EQ(m_model.quality(0), 1000.0);
    m_model.setQuality(0, 4.5);
    EXPECT_DOUBLE_EQ(m_model.quality(0), 4.5);

    const QList<QVariantMap> handles = m_model.handlePositions({1, 0});
    ASSERT_EQ(handles.size(), 2);
    EXPECT_EQ(handles.at(0).value(QStringLiteral("eqIdx")).toInt(), 1);
    EXPECT_DOUBLE_EQ(handles.at(0).value(QStringLiteral("x")).toDouble(), 200.0);
    EXPECT_DOUBLE_EQ(handles.at(0).value(QStringLiteral("y")).toDouble(), -3.0);
    EXPECT_EQ(handles.at(1).value(QStringLiteral("eqIdx")).toInt(), 0);
    EXPECT_DOUBLE_EQ(handles.at(1).value(QStringLiteral("y")).toDouble(), 6.0);
}

TEST_F(EqModelTest, setNBandsResizesAndSwitchesNewBandsOn)
{
    initWith({band(Eqtype::Bell, 1000.0, 6.0, 2.0, false), band(Eqtype::Bell, 200.0, 3.0, 1.0)});
    SignalLog log(m_model);

    m_model.setNBands(2);
    EXPECT_TRUE(log.take().isEmpty());

    // The resize is a structure change of the item, reported before the model's own signals.
    m_model.setNBands(4);
    EXPECT_EQ(log.take(), QStringLiteral("handles eq curve eq handles types"));
    EXPECT_EQ(m_model.activeStates(), (QList<bool>{false, true, true, true}));
    EXPECT_EQ(m_model.eq().nBands(), 4);

    m_model.setNBands(1);
    EXPECT_EQ(log.take(), QStringLiteral("handles eq curve eq handles types"));
    EXPECT_EQ(m_model.activeStates(), (QList<bool>{false}));

    // The EQ preset allows 0 to 24 bands.
    ZkTest::LogCapture capture;
    m_model.setNBands(25);
    m_model.setNBands(-1);
    EXPECT_EQ(capture.warnings().size(), 2);
    EXPECT_TRUE(log.take().isEmpty());
    EXPECT_EQ(m_model.eq().nBands(), 1);
}

TEST_F(EqModelTest, namesEqTypesFromTheDefinitions)
{
    EXPECT_EQ(m_model.nameForEqType(4), QString());
    m_model.initWithVirtualPreset(s_repo);
    EXPECT_EQ(m_model.nameForEqType(4), QStringLiteral("Bell"));
    EXPECT_EQ(m_model.nameForEqType(3), QStringLiteral("High Pass 12"));
    EXPECT_EQ(m_model.nameForEqType(0), QStringLiteral("Low Pass 6"));
    EXPECT_EQ(m_model.nameForEqType(10), QStringLiteral("Allpass 12"));
    EXPECT_EQ(m_model.nameForEqType(11), QString());
    EXPECT_EQ(m_model.nameForEqType(-1), QString());
    EXPECT_EQ(m_model.eqTypesWithGain(), (QList<int>{4, 5, 6, 7, 8}));
    EXPECT_EQ(m_model.eqTypesWithQ(), (QList<int>{1, 3, 4, 6, 8, 10}));
}

TEST_F(EqModelTest, followsStructureChangesAtOrAboveItsItem)
{
    std::unique_ptr<Lzk::DPreset> preset
        = s_repo->createEmptyPresetUP(Lzk::PresetTypes::VirtualMatrixEq);
    const QString eqTag = QStringLiteral("eq");
    const TIAddr device{"device"};
    preset->setNChildren(device, QStringLiteral("output"), 2);
    SignalLog log(m_model);

    m_model.setAddress(preset.get(), Lzk::TreeItemAddressHelper::out(0));
    EXPECT_EQ(log.take(), QStringLiteral("curve eq ready"));
    m_model.setAddress(preset.get(), Lzk::TreeItemAddressHelper::out(0));
    EXPECT_TRUE(log.take().isEmpty());

    preset->setNChildren(Lzk::TreeItemAddressHelper::out(1), eqTag, 3);
    EXPECT_TRUE(log.take().isEmpty());
    preset->setNChildren(Lzk::TreeItemAddressHelper::out(0), eqTag, 3);
    EXPECT_EQ(log.take(), QStringLiteral("handles eq"));
    preset->setNChildren(device, QStringLiteral("output"), 3);
    EXPECT_EQ(log.take(), QStringLiteral("handles eq"));

    // Rebinding within the same preset keeps the connections and says nothing of readiness.
    m_model.setAddress(preset.get(), Lzk::TreeItemAddressHelper::out(1));
    EXPECT_EQ(log.take(), QStringLiteral("curve eq"));
    EXPECT_EQ(m_model.eq().nBands(), 3);
    preset->setNChildren(Lzk::TreeItemAddressHelper::out(1), eqTag, 1);
    EXPECT_EQ(log.take(), QStringLiteral("handles eq"));

    // A preset bound before is let go: its changes no longer reach the model.
    EqModel *model = &m_model;
    model->initWithVirtualPreset(s_repo);
    log.take();
    preset->setNChildren(device, QStringLiteral("output"), 1);
    EXPECT_TRUE(log.take().isEmpty());
}

// The band operations expect a bound model whose item and band exist; without them they
// must change nothing, say so, and not throw into the caller (QML).
TEST_F(EqModelTest, bandOperationsWithoutTheirItemDoNothingAndWarn)
{
    struct Operation
    {
        const char *name;
        std::function<void(EqModel &, int band)> run;
        bool needsBand;
    };
    const Operation operations[] = {
        {"biquadCurve", [](EqModel &m, int b) { EXPECT_TRUE(m.biquadCurve(b).isEmpty()); }, true},
        {"eqTypeName", [](EqModel &m, int b) { EXPECT_EQ(m.eqTypeName(b), QString()); }, true},
        {"quality", [](EqModel &m, int b) { EXPECT_EQ(m.quality(b), 0.0); }, true},
        {"moveBiquadHandleTo",
         [](EqModel &m, int b) { m.moveBiquadHandleTo(b, 100.0, 3.0); },
         true},
        {"setActive", [](EqModel &m, int b) { m.setActive(b, false); }, true},
        {"setEqTypeId", [](EqModel &m, int b) { m.setEqTypeId(b, 2); }, true},
        {"setQuality", [](EqModel &m, int b) { m.setQuality(b, 3.0); }, true},
        {"setNBands", [](EqModel &m, int) { m.setNBands(3); }, false},
        {"updatePresetFromCcEqVal", [](EqModel &m, int) { m.updatePresetFromCcEqVal(); }, false},
    };
    std::unique_ptr<Lzk::DPreset> preset
        = s_repo->createEmptyPresetUP(Lzk::PresetTypes::VirtualMatrixEq);
    const TIAddr input = Lzk::TreeItemAddressHelper::in(0);
    preset->setNChildren(input, QStringLiteral("eq"), 1);

    struct Binding
    {
        const char *name;
        Lzk::DPreset *preset;
        TIAddr address;
        int band;
    };
    const Binding bindings[] = {
        {"unbound", nullptr, {}, 0},
        {"item gone", preset.get(), TIAddr{"device", "input", 5}, 0},
        {"band missing", preset.get(), input, 7},
    };
    for (const Binding &binding : bindings) {
        for (const Operation &operation : operations) {
            if (binding.band != 0 && !operation.needsBand)
                continue;
            SCOPED_TRACE(binding.name);
            SCOPED_TRACE(operation.name);
            EqModel model;
            model.setEq(eqOf({band(Eqtype::Bell, 1000.0, 6.0, 2.0)}));
            model.setAddress(binding.preset, binding.address);
            const QList<QPointF> curve = model.mainCurve();
            SignalLog log(model);
            ZkTest::LogCapture capture;

            operation.run(model, binding.band);

            EXPECT_TRUE(log.take().isEmpty());
            EXPECT_EQ(capture.warnings().size(), 1);
            EXPECT_EQ(model.mainCurve(), curve);
        }
    }
    // Nothing reached the preset.
    EXPECT_EQ(CusConEqValue::fromVmPreset(*preset),
              eqOf({band(Eqtype::Bell, 1000.0, 0.0, 0.7, false)}));
}

TEST_F(EqModelTest, destroyedPresetLeavesTheModelUnbound)
{
    auto preset = s_repo->createEmptyPresetUP(Lzk::PresetTypes::VirtualMatrixEq);
    m_model.setAddress(preset.get(), Lzk::TreeItemAddressHelper::in(0));
    m_model.setEq(eqOf({band(Eqtype::Bell, 1000.0, 6.0, 2.0)}));
    ASSERT_TRUE(m_model.isReady());

    preset.reset();

    EXPECT_FALSE(m_model.isReady());
    EXPECT_FALSE(m_model.eq().hasBands());
    EXPECT_TRUE(m_model.eqHandleIds().isEmpty());
    ZkTest::LogCapture capture;
    m_model.setActive(0, true);
    EXPECT_EQ(capture.warnings().size(), 1);
}

} // namespace
