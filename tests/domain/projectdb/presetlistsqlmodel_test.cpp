#include "testpresetrepo.h"

#include <base/presettree/presetxmlwriter.h>
#include <domain/projectdb/dbhelpers.h>
#include <domain/projectdb/projectschema.h>
#include <domain/projectdb/projectsettings.h>
#include <domain/projectdb/zprppresetlistsqlmodel.h>

#include <gtest/gtest.h>

#include <QColor>
#include <QIcon>
#include <QSignalSpy>

#include <tests/sqltestsupport.h>

namespace {

class PresetListModelTest : public SqlFileTest
{
protected:
    void SetUp() override
    {
        SqlFileTest::SetUp();
        Lzl::ProjectSchema::createSchemaIfNecessary(m_db);
    }
    void TearDown() override
    {
        m_model.reset();
        EXPECT_EQ(integrity(m_path), QStringLiteral("ok"));
        SqlFileTest::TearDown();
    }

    Lzl::ZprpPresetListSqlModel &model()
    {
        if (!m_model) {
            m_model = std::make_unique<Lzl::ZprpPresetListSqlModel>(
                QStringLiteral("presets"), &m_repo, nullptr, nullptr, m_db);
            m_model->setEditStrategy(QSqlTableModel::OnFieldChange);
            EXPECT_TRUE(m_model->select());
        }
        return *m_model;
    }

    void addPreset(const QString &name,
                   const QString &rules = {},
                   double distance = 1.0,
                   int measurement = 0)
    {
        ASSERT_TRUE(model().addNewRow());
        ASSERT_TRUE(model().savePresetToNewRow(
            name, m_repo.makePreset(rules, distance, measurement).get()));
        ASSERT_TRUE(model().select());
    }

    void insertRaw(int id, const QString &name, const QByteArray &xml, int pos)
    {
        QSqlQuery query(m_db);
        query.prepare(
            QStringLiteral("INSERT INTO presets (id, name, xml, pos) VALUES (?, ?, ?, ?)"));
        query.addBindValue(id);
        query.addBindValue(name);
        query.addBindValue(xml);
        query.addBindValue(pos);
        ASSERT_TRUE(query.exec());
    }

    TestPresetRepo m_repo;
    std::unique_ptr<Lzl::ZprpPresetListSqlModel> m_model;
};

TEST_F(PresetListModelTest, emptyTable)
{
    EXPECT_EQ(model().rowCount(), 0);
    EXPECT_TRUE(model().allPresetsReadable());
    EXPECT_TRUE(model().allPresetsOkay());
    EXPECT_TRUE(model().allPresetsBinaryConvertible());
    EXPECT_EQ(model().nExportedPresets(), 0);
    EXPECT_EQ(model().rowById(1), -1);
    EXPECT_THROW(model().presetById(1, false), std::out_of_range);
}

TEST_F(PresetListModelTest, newPresetsAreStoredEncryptedInPositionOrder)
{
    addPreset(QStringLiteral("Alpha"));
    addPreset(QStringLiteral("Beta"));
    EXPECT_FALSE(model().isNewRowPending());
    EXPECT_EQ(python(m_path,
                     QStringLiteral("print(db.execute('select name, pos, is_exported from "
                                    "presets order by id').fetchall())")),
              QStringLiteral("[('Alpha', 0, 1), ('Beta', 1, 1)]"));
    const QByteArray stored
        = scalar(QStringLiteral("SELECT xml FROM presets WHERE id = 1")).toByteArray();
    EXPECT_FALSE(stored.startsWith("<?xml"));
    EXPECT_TRUE(Lzl::decryptXmlIfNeeded(stored).startsWith("<?xml version=\"1.0\""));

    ASSERT_EQ(model().rowCount(), 2);
    EXPECT_EQ(model().presetName(1), QStringLiteral("Beta"));
    ASSERT_NE(model().presetRef(0), nullptr);
    EXPECT_EQ(Lzk::PresetXmlWriter::presetToXml(model().presetRef(0)),
              Lzk::PresetXmlWriter::presetToXml(m_repo.makePreset().get()));
    EXPECT_TRUE(model().allPresetsOkay());
}

TEST_F(PresetListModelTest, tableWithoutPositionsOrdersByIdAndStillInserts)
{
    exec(QStringLiteral("DROP TABLE presets"));
    exec(QStringLiteral("CREATE TABLE presets (id INTEGER PRIMARY KEY, name TEXT NOT NULL, xml "
                        "TEXT NOT NULL)"));
    EXPECT_EQ(model().orderByClause(), QStringLiteral("ORDER BY id"));
    ZkLogCapture log;
    addPreset(QStringLiteral("Alpha"));
    EXPECT_TRUE(
        log.contains(QStringLiteral("critical Failed to determine position for inserted preset.")));
    EXPECT_EQ(model().rowCount(), 1);
    EXPECT_TRUE(model().isExported(0)); // no export column: every row counts as exported
}

TEST_F(PresetListModelTest, plainXmlReadsAndIsRewrittenEncrypted)
{
    insertRaw(5,
              QStringLiteral("Plain"),
              Lzk::PresetXmlWriter::presetToXml(m_repo.makePreset().get()),
              0);
    ASSERT_EQ(model().rowCount(), 1);
    ASSERT_NE(model().presetRef(0), nullptr);
    EXPECT_TRUE(model().savePresetToRow(0, m_repo.makePreset(QStringLiteral("3")).get()));
    const QByteArray stored = scalar(QStringLiteral("SELECT xml FROM presets")).toByteArray();
    EXPECT_FALSE(stored.startsWith("<?xml"));
    ASSERT_TRUE(model().select());
    EXPECT_EQ(model().presetRef(0)->readValue(Lzk::TIAddr{"device", "rules"}).toString(),
              QStringLiteral("3"));
}

TEST_F(PresetListModelTest, corruptRowStaysListedAsUnreadable)
{
    addPreset(QStringLiteral("Good"));
    insertRaw(9, QStringLiteral("Broken"), QByteArray("\x01\x02 not a container"), 5);
    ZkLogCapture log;
    model().select();
    EXPECT_TRUE(log.contains(QStringLiteral("critical Failed to parse preset at row 1")));
    ASSERT_EQ(model().rowCount(), 2);
    EXPECT_EQ(model().presetRef(1), nullptr);
    EXPECT_EQ(model().preset(1, true), nullptr);
    EXPECT_EQ(model().presetStateInternal(1), 3);
    EXPECT_FALSE(model().allPresetsReadable());
    EXPECT_FALSE(model().allPresetsBinaryConvertible());
    const QModelIndex name = model().index(1, 1);
    EXPECT_EQ(model().data(name, Qt::DecorationRole).typeId(), QMetaType::QIcon);
    EXPECT_TRUE(model().data(name, Qt::ForegroundRole).value<QColor>().isValid());
    EXPECT_FALSE(model().data(model().index(0, 1), Qt::ForegroundRole).isValid());

    // Checking the same unreadable row again announces nothing new.
    QSignalSpy spy(&model(), &QAbstractItemModel::dataChanged);
    EXPECT_FALSE(model().checkPresetForRow(nullptr, 1));
    EXPECT_EQ(spy.count(), 0);
}

TEST_F(PresetListModelTest, reportSeverityGivesStateAndWarning)
{
    const struct
    {
        const char *rules;
        int state;
        bool warning;
    } cases[] = {
        {"", 0, false},
        {"3", 0, true},
        {"1:powerthreshold", 1, true},
        {"1:fir-latency", 0, true},
        {"1:crossover-fir", 0, true},
        {"1", 2, false},
        {"1:gain", 2, false},
        {"7:powerthreshold", 2, false},
        {"3;1:powerthreshold", 1, true},
    };
    for (const auto &c : cases)
        addPreset(QString::fromLatin1(c.rules), QString::fromLatin1(c.rules));
    for (int row = 0; row < int(std::size(cases)); ++row) {
        const auto &c = cases[row];
        SCOPED_TRACE(c.rules);
        EXPECT_EQ(model().presetStateInternal(row), c.state);
        EXPECT_EQ(model().hasWarning(row), c.warning);
        const bool icon = c.state != 0 || c.warning;
        EXPECT_EQ(model().data(model().index(row, 0), Qt::DecorationRole).typeId()
                      == QMetaType::QIcon,
                  icon);
        EXPECT_EQ(model().data(model().index(row, 2), Qt::ForegroundRole).isValid(), c.state != 0);
        EXPECT_EQ(model().data(model().index(row, 1), Qt::ToolTipRole).toString().isEmpty(),
                  QString::fromLatin1(c.rules).isEmpty());
    }
    EXPECT_FALSE(model().allPresetsOkay());
    EXPECT_FALSE(model().allPresetsBinaryConvertible());
}

TEST_F(PresetListModelTest, renamedRowGivesNewNameOnlyInCopies)
{
    addPreset(QStringLiteral("Old"));
    ASSERT_TRUE(model().renamePresetInRow(0, QStringLiteral("New")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT name FROM presets")).toString(), QStringLiteral("New"));
    const std::unique_ptr<Lzk::DPreset> copy = model().preset(0, true);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->readValue(Lzk::TIAddr{"device", "name"}).toString(), QStringLiteral("New"));
    EXPECT_EQ(model().presetRef(0)->readValue(Lzk::TIAddr{"device", "name"}).toString(),
              QStringLiteral("Empty"));
}

TEST_F(PresetListModelTest, swapExchangesPositionsAtomically)
{
    addPreset(QStringLiteral("A"));
    addPreset(QStringLiteral("B"));
    addPreset(QStringLiteral("C"));
    ASSERT_TRUE(model().swapPresets(0, 2));
    ASSERT_TRUE(model().select());
    EXPECT_EQ(model().presetName(0), QStringLiteral("C"));
    EXPECT_EQ(model().presetName(2), QStringLiteral("A"));

    // The second UPDATE fails: the first one must not stay.
    exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE OF pos ON presets WHEN old.name = 'B' "
                        "BEGIN SELECT RAISE(ABORT, 'locked'); END"));
    ZkLogCapture log;
    EXPECT_FALSE(model().swapPresets(0, 1));
    EXPECT_TRUE(log.contains(QStringLiteral("Failed swapping presets")));
    EXPECT_EQ(python(m_path,
                     QStringLiteral("print(db.execute('select name, pos from presets order "
                                    "by id').fetchall())")),
              QStringLiteral("[('A', 2), ('B', 1), ('C', 0)]"));
}

TEST_F(PresetListModelTest, exportFlagIsWrittenAndShown)
{
    addPreset(QStringLiteral("A"));
    addPreset(QStringLiteral("B"), QStringLiteral("3"));
    model().setIsExported(1, false);
    EXPECT_EQ(python(m_path,
                     QStringLiteral("print(db.execute('select is_exported from presets "
                                    "order by id').fetchall())")),
              QStringLiteral("[(1,), (0,)]"));
    EXPECT_EQ(model().nExportedPresets(), 1);
    EXPECT_TRUE(
        model().data(model().index(0, 0), Lzl::PresetListSqlModel::IsExportedRole).toBool());
    EXPECT_FALSE(
        model().data(model().index(1, 0), Lzl::PresetListSqlModel::IsExportedRole).toBool());
    EXPECT_TRUE(model().data(model().index(0, 0), Qt::ToolTipRole).toString().isEmpty());
    const QString tip = model().data(model().index(1, 0), Qt::ToolTipRole).toString();
    EXPECT_TRUE(tip.startsWith(QStringLiteral("Is not exported.\n<"))) << tip.toStdString();
}

TEST_F(PresetListModelTest, micDistancesKeepFirstAndReportDisagreement)
{
    addPreset(QStringLiteral("A"), {}, 1.0, 7);
    addPreset(QStringLiteral("B"), {}, 1.0 + 1e-13, 7);
    auto [map, agree] = model().micDistanceMap();
    EXPECT_TRUE(agree);
    EXPECT_EQ(map.value(7), 1.0);

    addPreset(QStringLiteral("C"), {}, 2.0, 7);
    addPreset(QStringLiteral("D"), {}, 3.0, 8);
    // A row being added has no preset yet and is passed over.
    ASSERT_TRUE(model().addNewRow());
    std::tie(map, agree) = model().micDistanceMap();
    EXPECT_FALSE(agree);
    EXPECT_EQ(map.value(7), 1.0);
    EXPECT_EQ(map.value(8), 3.0);
    EXPECT_EQ(map.size(), 2);
}

TEST_F(PresetListModelTest, schemaUpdateMakesNewColumnsVisible)
{
    exec(QStringLiteral("DROP TABLE presets"));
    exec(QStringLiteral("CREATE TABLE presets (id INTEGER PRIMARY KEY, name TEXT NOT NULL, xml "
                        "TEXT NOT NULL)"));
    {
        QSqlQuery query(m_db);
        query.prepare(QStringLiteral("INSERT INTO presets (name, xml) VALUES ('A', ?)"));
        query.addBindValue(Lzk::PresetXmlWriter::presetToXml(m_repo.makePreset().get()));
        ASSERT_TRUE(query.exec());
    }
    exec(QStringLiteral("UPDATE project_settings SET file_version = 0"));
    Lzl::ProjectSettings settings(m_db);
    EXPECT_EQ(model().orderByClause(), QStringLiteral("ORDER BY id"));
    ASSERT_TRUE(Lzl::ProjectSchema::performSchemaUpdateIfNecessary(m_db, &settings, &model()));
    EXPECT_EQ(model().orderByClause(), QStringLiteral("ORDER BY pos"));
    ASSERT_TRUE(model().select());
    model().setIsExported(0, false);
    EXPECT_EQ(scalar(QStringLiteral("SELECT is_exported FROM presets")).toInt(), 0);
}

} // namespace
