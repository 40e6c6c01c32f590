#include <domain/projectdb/flatmeasurementmodels.h>
#include <domain/projectdb/projectschema.h>

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <tests/sqltestsupport.h>

namespace {

using Lzl::MeasurementListModel;
using Meta = MeasurementListModel::SsdMetaData;

Meta named(const char *name, std::optional<double> temperature = std::nullopt)
{
    Meta meta;
    meta.name = QString::fromLatin1(name);
    meta.temperature = temperature;
    return meta;
}

Lzk::ComplexCurve curveOf(float value)
{
    return {QList<std::complex<float>>(17, {value, 0.0f}), Lzk::SamplingMetaData(48000.0, 17)};
}

class MeasurementMetadataTest : public SqlFileTest
{
protected:
    void SetUp() override
    {
        SqlFileTest::SetUp();
        Lzl::ProjectSchema::createSchemaIfNecessary(m_db);
        m_model = std::make_unique<Lzl::DefaultFlatMeasurementListModel>(
            QStringLiteral("measurements"), m_db);
    }
    void TearDown() override
    {
        m_model.reset();
        SqlFileTest::TearDown();
    }
    QJsonObject storedObject(int id)
    {
        return QJsonDocument::fromJson(
                   scalar(QStringLiteral("SELECT metadata FROM measurements WHERE id=%1").arg(id))
                       .toByteArray())
            .object();
    }

    std::unique_ptr<Lzl::DefaultFlatMeasurementListModel> m_model;
};

TEST_F(MeasurementMetadataTest, nameOnlyRecordStoresEmptyTextsAndNoNumbers)
{
    const int id = m_model->addMeasurement_(QStringLiteral("old"), curveOf(1));
    Meta meta;
    meta.name = QStringLiteral("renamed");
    m_model->setMetadataForId(id, meta);

    const QJsonObject object = storedObject(id);
    EXPECT_EQ(object.size(), 10);
    EXPECT_EQ(object.value(QStringLiteral("Brand")), QJsonValue(QString()));
    EXPECT_FALSE(object.contains(QStringLiteral("Temperature")));
    EXPECT_EQ(m_model->nameById(id), QStringLiteral("renamed"));
    EXPECT_EQ(m_model->metadataForId(id), meta);
}

TEST_F(MeasurementMetadataTest, presentNumbersRoundTripIncludingZero)
{
    const int id = m_model->addMeasurement_(QStringLiteral("m"), curveOf(1));
    Meta meta;
    meta.name = QStringLiteral("m");
    meta.brand = QStringLiteral("Acme");
    meta.temperature = 21.5;
    meta.grilleToMicrophone = 0.0;
    m_model->setMetadataForId(id, meta);
    m_model->reload();

    const Meta read = m_model->metadataForId(id);
    EXPECT_EQ(read, meta);
    EXPECT_EQ(read.grilleToMicrophone, std::optional<double>(0.0));
    EXPECT_FALSE(read.acousticCenterToGrille.has_value());
    EXPECT_TRUE(storedObject(id).contains(QStringLiteral("grilleToMicrophone")));
}

TEST_F(MeasurementMetadataTest, wrongJsonTypesReadLeniently)
{
    const int id = m_model->addMeasurement_(QStringLiteral("m"), curveOf(1));
    const struct
    {
        const char *json;
        Meta expected;
    } cases[] = {
        {R"({"Temperature":"warm","Brand":7})", named("m", 0.0)},
        {"not json", named("m")},
        {"[1,2]", named("m")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        exec(QStringLiteral("UPDATE measurements SET metadata='%1' WHERE id=%2")
                 .arg(QString::fromUtf8(c.json))
                 .arg(id));
        m_model->reload();
        EXPECT_EQ(m_model->metadataForId(id), c.expected);
    }
}

TEST_F(MeasurementMetadataTest, missingRowLogsOnceAndHasNoName)
{
    ZkLogCapture log;
    EXPECT_EQ(m_model->metadataForId(42), Meta{});
    EXPECT_EQ(log.count(QStringLiteral("Couldn't retrieve metadata from db rowId 42")), 1);
}

TEST_F(MeasurementMetadataTest, findOrAddAddsOnceForEqualMeasurements)
{
    Meta meta;
    meta.name = QStringLiteral("Horn");
    meta.brand = QStringLiteral("Acme");
    meta.comment = QStringLiteral("on axis");

    const int first = m_model->findOrAddMeasurement(curveOf(2), meta, 3.5);
    const int again = m_model->findOrAddMeasurement(curveOf(2), meta, 3.5);
    EXPECT_EQ(first, again);
    EXPECT_EQ(m_model->rowCount(), 2); // flat row and one stored
    EXPECT_EQ(m_model->measurementMicDistanceForId(first), std::optional<double>(3.5));

    Meta otherComment = meta;
    otherComment.comment = QStringLiteral("off axis");
    Meta otherCase = meta;
    otherCase.brand = QStringLiteral("ACME");
    EXPECT_NE(m_model->findOrAddMeasurement(curveOf(2), otherComment, 3.5), first);
    EXPECT_NE(m_model->findOrAddMeasurement(curveOf(2), otherCase, 3.5), first);
    EXPECT_NE(m_model->findOrAddMeasurement(curveOf(3), meta, 3.5), first);
    EXPECT_EQ(m_model->rowCount(), 5);
}

TEST_F(MeasurementMetadataTest, findOrAddRefusesIllegalCurveBeforeStoring)
{
    const Lzk::ComplexCurve bad{QList<std::complex<float>>(16, {1.0f, 0.0f}),
                                Lzk::SamplingMetaData(48000.0, 16)};
    EXPECT_THROW(m_model->findOrAddMeasurement(bad, named("x"), 1.0), Lzk::IllegalCurveSize);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM measurements")).toInt(), 0);
}

} // namespace
