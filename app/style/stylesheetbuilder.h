#pragma once

#include <QList>
#include <QString>

#include <utility>

namespace Lzk {

using StyleVariables = QList<std::pair<QString, QString>>;

// "@name = value" lines of a variables file, longest name first so that a name that is a
// prefix of another never replaces part of it.
StyleVariables parseStyleVariables(const QString &text);
// Variables replaced, then "<int>lpx" lengths turned into device pixels.
QString buildStyleSheet(const QString &sheet, const StyleVariables &variables);

} // namespace Lzk
