#pragma once

#include "abstractpresetdb.h"

#include <base/device/deviceids.h>
#include <base/presettree/presetcontext.h>

#include <QObject>
#include <QSqlDatabase>
#include <QString>

#include <memory>

class QTemporaryDir;

namespace Lzk {
class DeviceConfigRepo;
}

namespace Lzl {

class PaddDbManager;

// Context of a library's presets: no values, the library's vendor and device type 177.
class PresetContextPadd final : public Lzk::PresetContext
{
    Q_OBJECT
public:
    explicit PresetContextPadd(const PaddDbManager *manager);

    QVariant readValue(const Lzk::TIAddr &) const override { return {}; }
    bool hasAddress(const Lzk::TIAddr &) const override { return false; }
    Lzk::DeviceSpecMini deviceSpecMini() const override;

private:
    const PaddDbManager *m_manager;
};

// A power-amp definition library: read-only on a file, or temporary to build one.
class PaddDbManager final : public QObject, public AbstractPaddPresetDb
{
    Q_OBJECT
public:
    enum FileState {
        Okay = 0,
        NotReadable = 1,
        InvalidPresets = 2,
        NotOpen = 3,
        TooNew = 4,
        SignatureInvalid = 5,
    };
    enum ExportResult { Exported = 0, OldTargetNotReplaced = 1, ExportFailed = 2 };

    struct PaddVerifyResult
    {
        FileState state = NotOpen;
        Lzk::VendorId vendorId{255};
        QString libId;
        QString libName;
        int fileVersion = -1;
        int presetCount = 0;
    };

    static constexpr int FileVersion = 1;

    ~PaddDbManager() override;

    // Fatal when no temporary database can be made.
    static std::unique_ptr<PaddDbManager>
    makeTemporaryPaddManager(const Lzk::DeviceConfigRepo *repo);
    // Never null; fileState tells whether the file is usable.
    static std::unique_ptr<PaddDbManager> makeReadonlyPaddManager(const Lzk::DeviceConfigRepo *repo,
                                                                  const QString &fileName);
    static FileState verifyPaddDatabase(const QSqlDatabase &db);
    static PaddVerifyResult verifyFile(const Lzk::DeviceConfigRepo *repo, const QString &fileName);
    static QString statusAsText(int state);

    PresetListSqlModel *presetListModel() const override;
    bool hasBinaryPresets() const override { return false; }
    std::unique_ptr<BinaryPresetListSqlModel> buildBinaryPresetModel() const override;
    PaddPresetListSqlModel *paddPresetListModel() const override { return m_presets; }
    PaddProjectSettings *paddProjectSettings() const override { return m_settings; }

    QString fnam() const { return m_db.databaseName(); }
    const QSqlDatabase &database() const { return m_db; }
    FileState fileState() const;
    int getFileVersion() const;
    bool verifySignature() const;
    QByteArray computePaddSignature() const;
    void reloadModels();
    // The target is replaced whole or not at all; a failed export leaves no file behind.
    int exportPadd(const QString &target);

private:
    PaddDbManager(const QString &connectionName,
                  const Lzk::DeviceConfigRepo *repo,
                  bool withContext);

    void openTmpDb();
    void createSchemaIfNecessary();
    void buildModelObjects();
    void openReadonlyDb(const QString &fileName);
    bool fillExport(const QSqlDatabase &out);

    QSqlDatabase m_db;
    PaddPresetListSqlModel *m_presets = nullptr;
    PaddProjectSettings *m_settings = nullptr;
    const Lzk::DeviceConfigRepo *m_repo;
    std::shared_ptr<Lzk::PresetContext> m_context;
    std::unique_ptr<QTemporaryDir> m_tempDir;
    int m_buildState = 0;
};

} // namespace Lzl
