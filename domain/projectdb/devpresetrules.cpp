#include "devpresetrules.h"

#include <QStringList>

namespace Lzl {

ResourceChecker::ResourceChecker(const Lzk::DPreset *, const PresetListSqlModel *, int) {}

namespace Dev {

QList<Lzk::PresetErrorReport> repairPreset(Lzk::DPreset *, const QList<Lzk::PresetErrorReport> &)
{
    return {};
}

QString errorReportAsHtml(const QList<Lzk::PresetErrorReport> &reports, bool)
{
    QStringList items;
    for (const Lzk::PresetErrorReport &report : reports) {
        QStringList addresses;
        for (const Lzk::TIAddr &address : report.addresses)
            addresses.append(address.toString().toHtmlEscaped());
        items.append(QStringLiteral("<li>Error %1: %2</li>")
                         .arg(report.code)
                         .arg(addresses.join(QStringLiteral(", "))));
    }
    return QStringLiteral("<ul>%1</ul>").arg(items.join(QString()));
}

} // namespace Dev

} // namespace Lzl
