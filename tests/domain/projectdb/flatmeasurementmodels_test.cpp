#include <domain/projectdb/flatmeasurementmodels.h>
#include <domain/projectdb/projectschema.h>

#include <gtest/gtest.h>

#include <QColor>

#include <algorithm>
#include <tests/sqltestsupport.h>

namespace {

using Lzl::MeasurementListModel;

Lzk::ComplexCurve rampCurve(float slope)
{
    QList<std::complex<float>> values;
    for (int i = 0; i < 17; ++i)
        values.append(std::complex<float>(1.0f + slope * float(i), 0.5f));
    return {values, Lzk::SamplingMetaData(48000.0, 17)};
}

class FlatMeasurementModelsTest : public SqlFileTest
{
protected:
    void SetUp() override
    {
        SqlFileTest::SetUp();
        Lzl::ProjectSchema::createSchemaIfNecessary(m_db);
    }
    // Stores measurements under the given ids, as a file with gaps in its ids has them.
    void storeWithIds(MeasurementListModel &model, const QList<int> &ids)
    {
        for (const int id : ids) {
            const int stored = model.addMeasurement_(QStringLiteral("m%1").arg(id), rampCurve(id));
            exec(QStringLiteral("UPDATE measurements SET id=%1 WHERE id=%2").arg(id).arg(stored));
        }
        model.reload();
    }
};

TEST_F(FlatMeasurementModelsTest, emptyProjectShowsOnlyTheFlatRow)
{
    Lzl::DefaultFlatMeasurementListModel model(QStringLiteral("measurements"), m_db);

    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.data(model.index(0, 0)), QVariant(0));
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), QStringLiteral("Flat, 94 dB"));
    EXPECT_EQ(model.data(model.index(0, 1), Qt::ForegroundRole).value<QColor>(), QColor(Qt::gray));
    EXPECT_FALSE(model.data(model.index(0, 1), Qt::ToolTipRole).isValid());
    EXPECT_EQ(model.rowById(0), 0);
    EXPECT_EQ(model.rowById(5), -1);
    EXPECT_EQ(model.nameById(0), QStringLiteral("Flat, 94 dB"));
}

TEST_F(FlatMeasurementModelsTest, storedRowsFollowTheFlatRow)
{
    Lzl::DefaultFlatMeasurementListModel model(QStringLiteral("measurements"), m_db);
    storeWithIds(model, {3, 8});

    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.rowById(8), 2);
    EXPECT_EQ(model.data(model.index(1, 0)).toInt(), 3);
    EXPECT_EQ(model.data(model.index(2, 1)).toString(), QStringLiteral("m8"));
    EXPECT_EQ(model.data(model.index(1, 0), MeasurementListModel::IdRole).toInt(), 3);
    EXPECT_EQ(
        model.data(model.index(1, 0), MeasurementListModel::CurveRole).value<Lzk::ComplexCurve>(),
        rampCurve(3));
    EXPECT_EQ(model.data(model.index(0, 0), MeasurementListModel::IdRole).toInt(), 0);
    EXPECT_EQ(
        model.data(model.index(0, 0), MeasurementListModel::CurveRole).value<Lzk::ComplexCurve>(),
        Lzl::DefaultFlatMeasurementListModel::flatCurve());
    EXPECT_DOUBLE_EQ(model.measurementVoltageForId(3), MeasurementListModel::DefaultVoltage);
}

TEST_F(FlatMeasurementModelsTest, flatCurveIsUnityAtNinetySixKilohertz)
{
    Lzl::DefaultFlatMeasurementListModel model(QStringLiteral("measurements"), m_db);
    const Lzk::ComplexCurve curve = model.curveForId(0);

    ASSERT_EQ(curve.first.size(), 16385);
    EXPECT_TRUE(std::all_of(curve.first.cbegin(), curve.first.cend(), [](std::complex<float> v) {
        return v == std::complex<float>(1.0f, 0.0f);
    }));
    EXPECT_EQ(curve.second.f, 96000.0);
    EXPECT_EQ(model.measurementMicDistanceForId(0), std::optional<double>(0.0));
    EXPECT_EQ(model.measurementVoltageForId(0), 0.0);
    EXPECT_EQ(model.computedDelayForId(0), 0.0);
}

TEST_F(FlatMeasurementModelsTest, extraRowProxyOffersFlatWithoutCurve)
{
    MeasurementListModel source(QStringLiteral("measurements"), m_db);
    storeWithIds(source, {4, 9});
    Lzl::FlatExtraRowMeasurementListModel proxy(&source);

    ASSERT_EQ(proxy.rowCount(), 3);
    EXPECT_EQ(proxy.data(proxy.index(0, 1)).toString(), QStringLiteral("Flat"));
    EXPECT_EQ(proxy.data(proxy.index(0, 0)), QVariant(0));
    EXPECT_EQ(proxy.data(proxy.index(0, 0), MeasurementListModel::IdRole), QVariant(0));
    EXPECT_FALSE(proxy.data(proxy.index(0, 0), MeasurementListModel::CurveRole).isValid());
    EXPECT_EQ(proxy.data(proxy.index(1, 0)).toInt(), 4);
    EXPECT_EQ(proxy.data(proxy.index(2, 1)).toString(), QStringLiteral("m9"));
    EXPECT_EQ(proxy.data(proxy.index(2, 0), MeasurementListModel::IdRole).toInt(), 9);
}

} // namespace
