#include "texthelpers.h"

#include <QFileDialog>
#include <QRegularExpression>

namespace Lzk {

QString uniqueNumberedName(const QString &base, const QStringList &existing, int maxLength)
{
    const QString stem = maxLength < base.size() + 2 ? base.left(std::max(0, maxLength - 2))
                                                      : base;
    for (int n = 1;; ++n) {
        const QString candidate = QStringLiteral("%1%2").arg(stem).arg(n, 2);
        if (!existing.contains(candidate, Qt::CaseSensitive))
            return candidate;
    }
}

QString extensionFromFilter(const QString &selectedFilter)
{
    static const QRegularExpression findExtFromFilter(QStringLiteral("\\(\\*(.+)\\)"));
    const QRegularExpressionMatch match = findExtFromFilter.match(selectedFilter);
    return match.hasMatch() ? match.captured(1) : QString();
}

QString getSaveFileName(QWidget *parent,
                        const QString &caption,
                        const QString &dir,
                        const QString &filter)
{
    QString selectedFilter;
    QString name = QFileDialog::getSaveFileName(parent, caption, dir, filter, &selectedFilter);
    if (!name.isEmpty() && !name.contains(QLatin1Char('.')))
        name += extensionFromFilter(selectedFilter);
    return name;
}

namespace {

QString toHtmlList(const QList<QString> &items, const QString &tag)
{
    QString html = QStringLiteral("<%1>").arg(tag);
    for (const QString &item : items)
        html += QStringLiteral("<li>") + item + QStringLiteral("</li>");
    return html + QStringLiteral("</%1>").arg(tag);
}

} // namespace

QString toHtmlUl(const QList<QString> &items)
{
    return toHtmlList(items, QStringLiteral("ul"));
}

QString toHtmlOl(const QList<QString> &items)
{
    return toHtmlList(items, QStringLiteral("ol"));
}

} // namespace Lzk
