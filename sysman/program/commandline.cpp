#include "commandline.h"

#include <app/core/config.h>

#include <QCommandLineParser>

namespace Zks::Man {

namespace {

QCommandLineOption valueOption(const QString &name, const QString &valueName, bool hidden = false)
{
    QCommandLineOption option(name, QString(), valueName);
    if (hidden)
        option.setFlags(QCommandLineOption::HiddenFromHelp);
    return option;
}

QCommandLineOption flagOption(const QString &name)
{
    return QCommandLineOption(name);
}

// The jobs in the order they run.
const QStringList JobOrder{QStringLiteral("xovIdx"),
                           QStringLiteral("zsdgen"),
                           QStringLiteral("paddgen"),
                           QStringLiteral("dddgen"),
                           QStringLiteral("scriptZud"),
                           QStringLiteral("suffixes"),
                           QStringLiteral("patchScenario")};

} // namespace

void addStartupOptions(QCommandLineParser &parser)
{
    QCommandLineOption log = valueOption(QStringLiteral("log"), QStringLiteral("loggingMode"));
    log.setDefaultValue(QStringLiteral("circular"));
    QCommandLineOption flash = valueOption(QStringLiteral("flash_mbit"), QStringLiteral("flashSize"));
    flash.setDefaultValue(QString::number(Config::FlashMbitDefault));
    QCommandLineOption redraw = valueOption(QStringLiteral("redrawItv"), QStringLiteral("redrawItv"));
    redraw.setDefaultValue(QStringLiteral("20"));
    parser.addOptions({log,
                       flash,
                       valueOption(QStringLiteral("itf"), QStringLiteral("itf")),
                       valueOption(QStringLiteral("qstyle"), QStringLiteral("qss"), true),
                       redraw});
    parser.addOption(valueOption(QStringLiteral("xovIdx"), QStringLiteral("speakerLibDir")));
    parser.addOption(valueOption(QStringLiteral("zsdgen"), QStringLiteral("libSrcDir")));
    parser.addOption(flagOption(QStringLiteral("suffixes")));
    parser.addOption(flagOption(QStringLiteral("skipValidation")));
    parser.addOption(valueOption(QStringLiteral("paddgen"), QStringLiteral("libSrcDir")));
    parser.addOption(valueOption(QStringLiteral("dddgen"), QStringLiteral("dddgenScript"), true));
    parser.addOption(valueOption(QStringLiteral("recompute"), QStringLiteral("recompute"), true));
    parser.addOption(valueOption(QStringLiteral("patchScenario"), QStringLiteral("scenario"), true));
    parser.addOption(valueOption(QStringLiteral("momLog"), QStringLiteral("momLog"), true));
    parser.addOption(valueOption(QStringLiteral("scriptZud"), QStringLiteral("zudScript"), true));
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("file"), QString());
}

QStringList scriptJobs(const QCommandLineParser &parser)
{
    QStringList jobs;
    for (const QString &job : JobOrder) {
        if (parser.isSet(job))
            jobs.append(job);
    }
    return jobs;
}

QByteArray startupMessage(const QStringList &positionalArguments)
{
    if (positionalArguments.isEmpty())
        return QByteArrayLiteral("raise");
    return QByteArrayLiteral("open:") + positionalArguments.first().toUtf8();
}

std::optional<int> redrawInterval(const QString &text, int *parsed)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (parsed)
        *parsed = ok ? value : 0;
    if (!ok || value < 1 || value > 1000)
        return std::nullopt;
    return value;
}

int flashSizeMbit(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : 0;
}

} // namespace Zks::Man
