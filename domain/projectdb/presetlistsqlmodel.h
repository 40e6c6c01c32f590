#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QString>

#include <memory>
#include <vector>

namespace Lzk {
class DPreset;
class DeviceConfigRepo;
class PresetContext;
} // namespace Lzk

namespace Lzl {

// Table model over a table of stored presets (id, name, xml, pos, then table-specific
// columns). Next to the rows it keeps one parsed preset per row; subclasses check each
// preset and give its state: 0 okay, 1 usable with a warning, 2 not convertible to the
// device form, 3 unreadable.
class PresetListSqlModel : public QSqlTableModel
{
    Q_OBJECT
public:
    static constexpr int IsExportedRole = Qt::UserRole + 1;

    PresetListSqlModel(const QString &table,
                       const Lzk::DeviceConfigRepo *repo,
                       std::shared_ptr<Lzk::PresetContext> context,
                       QObject *parent,
                       const QSqlDatabase &db);
    ~PresetListSqlModel() override;

    int presetId(int row) const;
    QString presetName(int row) const;
    int rowById(int id) const;
    // Owned by the model; null for an unreadable row. Rows outside the cache throw
    // std::out_of_range, as do ids no row carries.
    const Lzk::DPreset *presetRef(int row) const;
    std::unique_ptr<Lzk::DPreset> preset(int row, bool withName) const;
    std::unique_ptr<Lzk::DPreset> presetById(int id, bool withName) const;
    QByteArray xmlPreset(int row) const;
    std::unique_ptr<Lzk::DPreset> parsePreset(int row) const;

    bool allPresetsReadable() const;
    bool allPresetsOkay() const;
    bool allPresetsBinaryConvertible() const;
    int nExportedPresets() const;
    QString orderByClause() const override;

    bool isNewRowPending() const { return m_newRowPending; }
    bool addNewRow();
    void cancelNewRow() { m_newRowPending = false; }
    bool savePresetToNewRow(const QString &name, const Lzk::DPreset *preset);
    QSqlRecord prepareRecordForNewPreset(const QString &name, const Lzk::DPreset *preset);
    bool setRecordForNewRow(const QSqlRecord &record);
    bool savePresetToRow(int row, const Lzk::DPreset *preset);
    bool renamePresetInRow(int row, const QString &name);
    // Exchanges the positions of two rows in one transaction; false, with nothing changed,
    // when a statement fails. The owner re-selects.
    bool swapPresets(int rowA, int rowB);
    void recheckCachedPresets();

    bool select() override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    virtual bool isExported(int row) const;
    virtual bool checkPresetForRow(const Lzk::DPreset *preset, int row) = 0;
    virtual int presetStateInternal(int row) const = 0;
    virtual bool hasWarning(int row) const;
    virtual QString errorReportsForPresetAsText(int row) const;
    virtual void beforeSelectHook();

protected:
    void checkPosColumn();
    // The preset's XML as stored: encrypted.
    static QByteArray storedXml(const Lzk::DPreset *preset);
    Lzk::DPreset *cachedPreset(int row) const;
    // Rows with a cache entry; a row added by addNewRow has none until it is saved.
    int cachedRowCount() const { return int(m_cache.size()); }

private:
    std::unique_ptr<Lzk::DPreset> adoptCopy(const Lzk::DPreset *preset) const;

    const Lzk::DeviceConfigRepo *m_repo;
    std::shared_ptr<Lzk::PresetContext> m_context;
    bool m_newRowPending = false;
    bool m_hasPosColumn = false;
    std::vector<std::unique_ptr<Lzk::DPreset>> m_cache;
};

} // namespace Lzl
