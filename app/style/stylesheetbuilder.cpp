#include "stylesheetbuilder.h"

#include <app/core/scaler.h>

#include <QRegularExpression>

#include <algorithm>

namespace Lzk {

StyleVariables parseStyleVariables(const QString &text)
{
    StyleVariables variables;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QStringList parts = line.split(QLatin1Char('='));
        if (parts.size() != 2 || !parts[0].startsWith(QLatin1Char('@')))
            continue;
        variables.append({parts[0].trimmed(), parts[1].trimmed()});
    }
    std::stable_sort(variables.begin(), variables.end(), [](const auto &a, const auto &b) {
        return a.first.size() > b.first.size();
    });
    return variables;
}

QString buildStyleSheet(const QString &sheet, const StyleVariables &variables)
{
    QString result = sheet;
    for (const auto &[name, value] : variables)
        result.replace(name, value, Qt::CaseSensitive);

    static const QRegularExpression length(QStringLiteral("(-?\\d+)lpx"));
    QString converted;
    qsizetype last = 0;
    QRegularExpressionMatchIterator it = length.globalMatch(result);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        bool ok = false;
        const int logical = match.captured(1).toInt(&ok);
        converted += QStringView(result).mid(last, match.capturedStart() - last);
        converted += QString::number(Scaler::px(ok ? logical : 0)) + QStringLiteral("px");
        last = match.capturedEnd();
    }
    converted += QStringView(result).mid(last);
    return converted;
}

} // namespace Lzk
