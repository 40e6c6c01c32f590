#include "scriptrunner.h"

#include <app/core/logging.h>

#include <QHostAddress>

namespace Zks {

ScriptRunner::ScriptRunner(const Lzk::DeviceConfigRepo *repo, QObject *parent)
    : QObject(parent)
    , m_repo(repo)
{}

void ScriptRunner::buildXovPresetIdx(const QString &)
{
    reportNotAvailable(QStringLiteral("xovIdx"));
}

void ScriptRunner::buildZsd(const QString &, bool)
{
    reportNotAvailable(QStringLiteral("zsdgen"));
}

void ScriptRunner::buildPadd(const QString &)
{
    reportNotAvailable(QStringLiteral("paddgen"));
}

void ScriptRunner::buildDdd(const QString &)
{
    reportNotAvailable(QStringLiteral("dddgen"));
}

void ScriptRunner::runZudScript(const QString &, const QString &, const QHostAddress &)
{
    reportNotAvailable(QStringLiteral("scriptZud"));
}

void ScriptRunner::printSuffixes()
{
    reportNotAvailable(QStringLiteral("suffixes"));
}

void ScriptRunner::patchSecnario(const QString &)
{
    reportNotAvailable(QStringLiteral("patchScenario"));
}

void ScriptRunner::reportNotAvailable(const QString &job)
{
    qCWarning(lcApp).noquote() << QStringLiteral("Script job %1 is not available in this build").arg(job);
    emit finished(NotAvailableExitCode);
}

} // namespace Zks
