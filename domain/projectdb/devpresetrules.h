#pragma once

#include <base/presettree/presetdescription.h>

#include <QList>
#include <QString>

namespace Lzk {
class DPreset;
}

namespace Lzl {

class PresetListSqlModel;

// DSP resource accounting of a preset. Until the developer rules provide the accounting,
// every preset fits and none is a duplicate.
class ResourceChecker final
{
public:
    ResourceChecker(const Lzk::DPreset *preset, const PresetListSqlModel *model, int row);
    bool isOkay() const { return m_okay; }

private:
    bool m_okay = true;
};

namespace Dev {
// Repairs what it can in place and returns the reports it acted on. Until the developer
// rules provide repairs, nothing is repaired.
QList<Lzk::PresetErrorReport> repairPreset(Lzk::DPreset *preset,
                                           const QList<Lzk::PresetErrorReport> &reports);
// The reports as a rich-text list for tooltips.
QString errorReportAsHtml(const QList<Lzk::PresetErrorReport> &reports, bool withDetails);
} // namespace Dev

} // namespace Lzl
