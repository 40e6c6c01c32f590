#pragma once

#include "presetlistsqlmodel.h"

#include <base/presettree/presetdescription.h>

#include <QHash>
#include <QList>
#include <QMap>
#include <QMultiMap>
#include <QSet>

#include <utility>

namespace Lzl {

// The preset list of a developer project: the developer rules' error reports, the DSP
// resource check and unreadable rows give each preset its state; column 4 is the export
// flag. Check results are keyed by preset id, so they stay valid when rows move.
class ZprpPresetListSqlModel final : public PresetListSqlModel
{
    Q_OBJECT
public:
    ZprpPresetListSqlModel(const QString &table,
                           const Lzk::DeviceConfigRepo *repo,
                           std::shared_ptr<Lzk::PresetContext> context,
                           QObject *parent,
                           const QSqlDatabase &db);

    bool checkPresetForRow(const Lzk::DPreset *preset, int row) override;
    int presetStateInternal(int row) const override;
    bool hasWarning(int row) const override;
    QString errorReportsForPresetAsText(int row) const override;
    void beforeSelectHook() override;
    bool isExported(int row) const override;

    void setIsExported(int row, bool exported);
    // Makes columns added by a schema update visible.
    void checkFeatures();
    // Repairs every preset with reports; all writes go in one transaction. Returns the
    // reports a repair acted on, by preset id.
    QMultiMap<int, Lzk::PresetErrorReport> tryRepairListedPresetErrors();
    // Microphone distance per measurement id used on the presets' outputs, and whether all
    // presets agree on it.
    std::pair<QHash<int, double>, bool> micDistanceMap() const;

    static bool isGrave(const Lzk::PresetErrorReport &report);

private:
    QMap<int, QList<Lzk::PresetErrorReport>> m_errorReports;
    QSet<int> m_resourceFailures;
    QSet<int> m_unreadable;
};

} // namespace Lzl
