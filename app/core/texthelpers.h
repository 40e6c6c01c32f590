#pragma once

#include <QList>
#include <QString>

class QWidget;

namespace Lzk {

// base + a number right-aligned in two places ("Preset 1"), the stem cut so that a one- or
// two-digit number keeps within maxLength; the first name not in existing.
QString uniqueNumberedName(const QString &base, const QStringList &existing, int maxLength);

// The platform save dialog; a name without any dot gets the extension of the selected filter.
QString getSaveFileName(QWidget *parent,
                        const QString &caption,
                        const QString &dir,
                        const QString &filter);
// The extension getSaveFileName appends for a name chosen with selectedFilter, with its dot;
// empty when the filter names none.
QString extensionFromFilter(const QString &selectedFilter);

// Items are inserted as they are: callers escape names that come from devices or files.
QString toHtmlUl(const QList<QString> &items);
QString toHtmlOl(const QList<QString> &items);

} // namespace Lzk
