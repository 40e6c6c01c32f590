#pragma once

#include <QObject>
#include <QString>

class QHostAddress;

namespace Lzk {
class DeviceConfigRepo;
} // namespace Lzk

namespace Zks {

// Runs the build jobs of script mode. Each job ends with one finished(exitCode). The jobs
// themselves are not part of this build yet: each logs that and ends with code 2.
class ScriptRunner final : public QObject
{
    Q_OBJECT
public:
    explicit ScriptRunner(const Lzk::DeviceConfigRepo *repo, QObject *parent = nullptr);

    void buildXovPresetIdx(const QString &speakerLibDir);
    void buildZsd(const QString &libSrcDir, bool skipValidation);
    void buildPadd(const QString &libSrcDir);
    void buildDdd(const QString &scriptFile);
    void runZudScript(const QString &scriptFile,
                      const QString &recompute,
                      const QHostAddress &itf);
    void printSuffixes();
    void patchSecnario(const QString &scenarioFile);

    static constexpr int NotAvailableExitCode = 2;

signals:
    void finished(int exitCode);

private:
    void reportNotAvailable(const QString &job);

    const Lzk::DeviceConfigRepo *m_repo = nullptr;
};

} // namespace Zks
