#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

class QCommandLineParser;

namespace Zks::Man {

// Registers every start-up option and the version option.
void addStartupOptions(QCommandLineParser &parser);

// The set script-job options in the order the jobs run, whatever their order on the command
// line; empty in windowed mode.
QStringList scriptJobs(const QCommandLineParser &parser);

// "open:" and the UTF-8 path of the first positional argument, else "raise".
QByteArray startupMessage(const QStringList &positionalArguments);

// The value when it is a decimal number from 1 to 1000.
std::optional<int> redrawInterval(const QString &text, int *parsed = nullptr);

// 0 when the text is no decimal number.
int flashSizeMbit(const QString &text);

} // namespace Zks::Man
