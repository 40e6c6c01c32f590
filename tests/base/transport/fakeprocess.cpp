#include "fakeprocess.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QTest>

namespace ZkTest {

QString FakeProcess::program()
{
    return QDir(QCoreApplication::applicationDirPath())
        .absoluteFilePath(QStringLiteral(ZK_FAKE_DIR "/zkfake"));
}

bool FakeProcess::start(const QStringList &args, const QStringList &launcher)
{
    stop();
    m_port = 0;
    m_error.clear();
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    if (launcher.isEmpty()) {
        m_process->start(program(), args);
    } else {
        m_process->start(launcher.first(), launcher.mid(1) + QStringList{program()} + args);
    }
    QByteArray out;
    static const QRegularExpression ready(QStringLiteral("^ready udp \\S+:(\\d+)$"),
                                          QRegularExpression::MultilineOption);
    const bool seen = QTest::qWaitFor(
        [&] {
            out += m_process->readAllStandardOutput();
            const auto match = ready.match(QString::fromLatin1(out));
            if (match.hasMatch())
                m_port = quint16(match.captured(1).toUInt());
            return match.hasMatch() || m_process->state() == QProcess::NotRunning;
        },
        10000);
    if (seen && m_port != 0)
        return true;
    m_error = QString::fromLocal8Bit(out + m_process->readAllStandardError());
    return false;
}

void FakeProcess::stop()
{
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(5000);
    }
    m_process.reset();
}

FakeProcess::~FakeProcess()
{
    stop();
}

} // namespace ZkTest
