#include <base/dsp/files/spkreader.h>
#include <base/dsp/files/spkwriter.h>
#include <base/sql/dberrors.h>
#include <domain/projectdb/measurementlistmodel.h>
#include <domain/projectdb/projectschema.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>

#include <sstream>
#include <tests/sqltestsupport.h>
#include <tests/testdata.h>

namespace {

// A spectrum image of the given channels, each a delayed impulse with its own gain.
QByteArray spkImage(std::uint64_t points, int channels, double rateHz = 48000.0)
{
    const Lzk::SamplingMetaData meta(rateHz, points);
    auto stream = std::make_shared<std::ostringstream>();
    Lzk::SpkWriter writer(stream, meta, static_cast<unsigned char>(channels));
    for (int k = 0; k < channels; ++k) {
        std::vector<std::complex<float>> values(points);
        for (std::uint64_t i = 0; i < points; ++i)
            values[i] = std::polar(float(k + 1), float(-double(i) * meta.omegaStep * 1e-3));
        writer.write(values);
    }
    const std::string bytes = stream->str();
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

Lzk::ComplexCurve flatCurve(std::uint64_t points)
{
    return {QList<std::complex<float>>(qsizetype(points), {1.0f, 0.0f}),
            Lzk::SamplingMetaData(48000.0, points)};
}

class MeasurementListModelTest : public SqlFileTest
{
protected:
    void SetUp() override
    {
        SqlFileTest::SetUp();
        Lzl::ProjectSchema::createSchemaIfNecessary(m_db);
        m_model = std::make_unique<Lzl::MeasurementListModel>(QStringLiteral("measurements"), m_db);
    }
    void TearDown() override
    {
        m_model.reset();
        EXPECT_EQ(integrity(m_path), QStringLiteral("ok"));
        SqlFileTest::TearDown();
    }
    QString rows()
    {
        return python(m_path,
                      QStringLiteral("print(db.execute('select id, name, length(spk), "
                                     "measurement_voltage, measurement_mic_distance from "
                                     "measurements order by id').fetchall())"));
    }

    std::unique_ptr<Lzl::MeasurementListModel> m_model;
};

TEST_F(MeasurementListModelTest, storesOnlyLegalPointCounts)
{
    for (const std::uint64_t n : {8193, 16385, 32769}) {
        SCOPED_TRACE(n);
        const int id = m_model->addMeasurement_(QStringLiteral("n%1").arg(n), flatCurve(n));
        EXPECT_GT(id, 0);
        const Lzk::ComplexCurve curve = m_model->curveForId(id);
        EXPECT_EQ(curve.second.n, n);
        EXPECT_EQ(curve, flatCurve(n));
        EXPECT_DOUBLE_EQ(m_model->measurementVoltageForId(id), 2.83);
        EXPECT_EQ(m_model->measurementMicDistanceForId(id), 4.0);
    }
    const QString before = rows();
    for (const std::uint64_t n : {8192, 1000}) {
        try {
            m_model->addMeasurement_(QStringLiteral("bad"), flatCurve(n));
            FAIL() << n;
        } catch (const Lzk::IllegalCurveSize &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Illegal curve size: %1").arg(n));
        }
    }
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(m_model->rowCount(), 3);
}

TEST_F(MeasurementListModelTest, importsOneChannelFileByteForByte)
{
    const QByteArray image = spkImage(8193, 1);
    const QString path = m_dir.filePath(QStringLiteral("Horn.SPK"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(image);
    file.close();

    const int id = m_model->importMeasurementFromSpkFile_(path);
    EXPECT_EQ(m_model->nameById(id), QStringLiteral("Horn"));
    EXPECT_EQ(m_model->fetchBytesForId(id), image);
    EXPECT_EQ(rows(), QStringLiteral("[(%1, 'Horn', %2, 2.83, 4.0)]").arg(id).arg(image.size()));
    EXPECT_EQ(m_model->data(m_model->index(0, 0), Lzl::MeasurementListModel::IdRole).toInt(), id);
    const auto curve = m_model->data(m_model->index(0, 1), Lzl::MeasurementListModel::CurveRole)
                           .value<Lzk::ComplexCurve>();
    EXPECT_EQ(curve.first.size(), 8193);
}

TEST_F(MeasurementListModelTest, splitsChannelsIntoRows)
{
    const int id = m_model->importSpkInternal(QStringLiteral("Array"), spkImage(8193, 3));
    m_model->reload();
    ASSERT_EQ(m_model->rowCount(), 3);
    EXPECT_EQ(m_model->rowById(id), 2);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const int rowId
            = m_model->data(m_model->index(k, 0), Lzl::MeasurementListModel::IdRole).toInt();
        EXPECT_EQ(m_model->nameById(rowId), QStringLiteral("Array (Ch. %1)").arg(k + 1));
        // One-channel blob whose values are the channel's.
        EXPECT_EQ(m_model->fetchBytesForId(rowId).size(), spkImage(8193, 1).size());
        EXPECT_FLOAT_EQ(std::abs(m_model->curveForId(rowId).first.at(0)), float(k + 1));
    }
}

TEST_F(MeasurementListModelTest, failedChannelInsertLeavesNoRows)
{
    // The third insert fails; the rows of the first two must go with it.
    exec(QStringLiteral("CREATE TRIGGER third BEFORE INSERT ON measurements WHEN new.name LIKE "
                        "'% (Ch. 3)' BEGIN SELECT RAISE(ABORT, 'full'); END"));
    EXPECT_THROW(m_model->importSpkInternal(QStringLiteral("Array"), spkImage(8193, 3)),
                 Lzk::DbTransactionFailed);
    EXPECT_EQ(rows(), QStringLiteral("[]"));
}

TEST_F(MeasurementListModelTest, refusesBadImagesBeforeStoring)
{
    QByteArray truncated = spkImage(8193, 2);
    truncated.chop(100);
    QByteArray badSize = spkImage(8192, 1);
    EXPECT_THROW(m_model->importSpkInternal(QStringLiteral("t"), truncated), Lzk::SpkReadError);
    EXPECT_THROW(m_model->importSpkInternal(QStringLiteral("s"), badSize), Lzk::IllegalCurveSize);
    EXPECT_THROW(m_model->importSpkInternal(QStringLiteral("r"), QByteArray(300, '\x7f')),
                 std::exception);
    EXPECT_THROW(m_model->importMeasurementFromSpkFile_(m_dir.filePath(QStringLiteral("none.spk"))),
                 Lzk::SpkReadError);
    EXPECT_EQ(rows(), QStringLiteral("[]"));

    QSignalSpy reset(m_model.get(), &QAbstractItemModel::modelReset);
    const QString path = m_dir.filePath(QStringLiteral("Empty.spk"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(spkImage(8193, 0));
    file.close();
    EXPECT_EQ(m_model->importMeasurementFromSpkFile_(path), -1);
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(rows(), QStringLiteral("[]"));
}

TEST_F(MeasurementListModelTest, importsFromOlderFilesWithDefaults)
{
    const struct
    {
        int version;
        const char *expected;
    } cases[] = {
        {2, "2.83, 4.0"},
        {5, "10.0, 4.0"},
        {9, "10.0, 2.5"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.version);
        QSqlDatabase source
            = openConnection(testDataDir() + QStringLiteral("/project_v%1.db").arg(c.version));
        const int id = m_model->importMeasurementFromDb_(source, 7, c.version);
        ASSERT_GT(id, 0);
        EXPECT_EQ(python(m_path,
                         QStringLiteral("print(db.execute('select name, offset_ms, "
                                        "measurement_voltage, measurement_mic_distance "
                                        "from measurements where id=%1').fetchone())")
                             .arg(id)),
                  QStringLiteral("('Horn', 1.5, %1)").arg(QLatin1String(c.expected)));
    }
    QSqlDatabase source = openConnection(testDataDir() + QStringLiteral("/project_v9.db"));
    ZkLogCapture log;
    EXPECT_EQ(m_model->importMeasurementFromDb_(source, 99, 9), -1);
    EXPECT_TRUE(log.contains(QStringLiteral("warning Couldn't import spk from database.")));
}

TEST_F(MeasurementListModelTest, missingIdsReadAsDefaultsAndLogOnce)
{
    ZkLogCapture log;
    const Lzk::ComplexCurveStd curve = m_model->curveStdForId(42);
    EXPECT_TRUE(curve.first.empty());
    EXPECT_EQ(curve.second.n, 0u);
    EXPECT_EQ(curve.second.f, 48000.0);
    m_model->curveStdForId(42);
    EXPECT_EQ(log.count(QStringLiteral("critical Couldn't retrieve spk from database.")), 1);

    EXPECT_EQ(m_model->computedDelayForId(42), 0.0);
    EXPECT_TRUE(
        log.contains(QStringLiteral("critical Couldn't retrieve offset_ms from db rowId 42")));
    EXPECT_EQ(m_model->measurementVoltageForId(42), 0.0);
    EXPECT_TRUE(log.contains(
        QStringLiteral("critical Couldn't retrieve measurement_voltage from db rowId 42")));
    EXPECT_FALSE(m_model->measurementMicDistanceForId(42).has_value());
    EXPECT_TRUE(log.contains(
        QStringLiteral("critical Couldn't retrieve measurement_mic_distance from db rowId 42")));
    EXPECT_EQ(m_model->rowById(42), -1);
    EXPECT_TRUE(m_model->nameById(42).isEmpty());

    QSignalSpy reset(m_model.get(), &QAbstractItemModel::modelReset);
    const int before = log.lines().size();
    m_model->removeMeasurementById(42);
    EXPECT_EQ(log.lines().size(), before);
    EXPECT_EQ(reset.count(), 1);
}

TEST_F(MeasurementListModelTest, voltageAndDistanceWritesSignal)
{
    const int a
        = m_model->addMeasurementInternal(QStringLiteral("a"), spkImage(8193, 1), 0.1, 2.83, 4.0);
    const int b
        = m_model->addMeasurementInternal(QStringLiteral("b"), spkImage(8193, 1), 0.1, 2.83, 4.0);
    exec(QStringLiteral("UPDATE measurements SET measurement_mic_distance = NULL"));
    m_model->reload();

    QSignalSpy voltage(m_model.get(), &Lzl::MeasurementListModel::measurementVoltageChanged);
    m_model->setMeasurementVoltageForId(a, 10.0);
    ASSERT_EQ(voltage.count(), 1);
    EXPECT_EQ(voltage.at(0).at(0).toInt(), a);
    EXPECT_EQ(voltage.at(0).at(1).toDouble(), 10.0);
    EXPECT_EQ(m_model->measurementVoltageForId(a), 10.0);

    QSignalSpy distance(m_model.get(), &Lzl::MeasurementListModel::measurementMicDistanceChanged);
    EXPECT_TRUE(m_model->supplementMicDistancesIfNull({{b, 1.5}}));
    EXPECT_EQ(m_model->measurementMicDistanceForId(a), 4.0);
    EXPECT_EQ(m_model->measurementMicDistanceForId(b), 1.5);
    EXPECT_EQ(distance.count(), 2);
    EXPECT_FALSE(m_model->supplementMicDistancesIfNull({}));
    EXPECT_EQ(distance.count(), 2);
}

TEST_F(MeasurementListModelTest, allCurvesValidUntilOneIsBroken)
{
    EXPECT_TRUE(m_model->areAllCurvesValid());
    const int good
        = m_model->addMeasurementInternal(QStringLiteral("good"), spkImage(8193, 1), 0, 2.83, 4);
    EXPECT_TRUE(m_model->areAllCurvesValid());
    EXPECT_EQ(m_model->curveForId(good).first.size(), 8193);

    QByteArray truncated = spkImage(8193, 1);
    truncated.chop(1);
    const int bad = m_model->addMeasurementInternal(QStringLiteral("bad"), truncated, 0, 2.83, 4);
    ZkLogCapture log;
    EXPECT_FALSE(m_model->areAllCurvesValid());
    EXPECT_EQ(log.count(QStringLiteral("debug Found broken curve in measurements :")), 1);
    // A broken blob reads as the empty placeholder, never throws.
    EXPECT_TRUE(m_model->curveForId(bad).first.isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("critical Failed reading curve for id")));
}

TEST_F(MeasurementListModelTest, impulseStartOfStoredAndMissingCurves)
{
    const int id = m_model->addMeasurement_(QStringLiteral("flat"), flatCurve(8193));
    EXPECT_DOUBLE_EQ(m_model->computedImpulseStartForId(id), 0.0);
    // A missing curve reads as the empty placeholder; asking for its start must not throw.
    ZkLogCapture log;
    EXPECT_EQ(m_model->computedImpulseStartForId(999), 0.0);
    EXPECT_EQ(m_model->computedImpulseStartForId(999), 0.0);
    EXPECT_EQ(log.count(QStringLiteral("critical Failed computing impulse start for id 999")), 1);
}

} // namespace
