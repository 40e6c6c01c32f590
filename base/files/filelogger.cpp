#include "filelogger.h"

#include "fileutils.h"

#include <quazip/JlCompress.h>

#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutexLocker>
#include <QTextStream>
#include <QThread>
#include <QTime>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace Lzk {

namespace {

QString levelText(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return QStringLiteral("[Debug]");
    case QtWarningMsg:
        return QStringLiteral("[Warning]");
    case QtCriticalMsg:
        return QStringLiteral("[Critical]");
    case QtFatalMsg:
        return QStringLiteral("[Fatal]");
    case QtInfoMsg:
        return QStringLiteral("[Info]");
    }
    return {};
}

void writeConsoleLine(FILE *stream,
                      QtMsgType type,
                      const QMessageLogContext &context,
                      const QString &message)
{
    const QString source = QFileInfo(QString::fromUtf8(context.file)).fileName();
    {
        QTextStream out(stream);
        out << levelText(type).leftJustified(11) << source.leftJustified(25) << ' ' << message
            << '\n';
        out.flush();
    }
    if (type == QtFatalMsg)
        std::abort();
}

QLoggingCategory::CategoryFilter s_previousFilter = nullptr;

// Project categories default to warnings for the console; the log file takes every level,
// unless QT_LOGGING_RULES says otherwise.
void fileLogCategoryFilter(QLoggingCategory *category)
{
    if (s_previousFilter)
        s_previousFilter(category);
    if (QByteArrayView(category->categoryName()).startsWith("zk.")) {
        category->setEnabled(QtDebugMsg, true);
        category->setEnabled(QtInfoMsg, true);
    }
}

void enableAllLevelsForTheFile()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (!qEnvironmentVariableIsSet("QT_LOGGING_RULES"))
            s_previousFilter = QLoggingCategory::installFilter(&fileLogCategoryFilter);
    });
}

} // namespace

void log2File(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    FileLogger::instance()->log(type, context, message);
}

void log2Console(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    writeConsoleLine(stderr, type, context, message);
}

void log2Stdout(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    writeConsoleLine(stdout, type, context, message);
}

FileLogger *FileLogger::instance()
{
    static FileLogger logger;
    return &logger;
}

FileLogger::FileLogger()
    : m_logDir(appDataDir().filePath(QStringLiteral("logs")))
{
    // Not through the message handler: it may be this logger, still under construction.
    // Without a folder the file never opens and messages are dropped.
    if (!QDir().mkpath(m_logDir.absolutePath())) {
        std::fprintf(stderr,
                     "Log folder %s cannot be created; log messages are dropped\n",
                     qUtf8Printable(m_logDir.absolutePath()));
    }
}

FileLogger::~FileLogger() = default;

void FileLogger::setBaseDir(const QDir &dir)
{
    const QMutexLocker lock(&m_mutex);
    m_logDir = dir;
}

QDir FileLogger::baseDir() const
{
    const QMutexLocker lock(&m_mutex);
    return m_logDir;
}

void FileLogger::initSessionBased()
{
    open(QStringLiteral("session.log"), QIODevice::WriteOnly | QIODevice::Truncate);
}

void FileLogger::initCircular()
{
    deleteOldLogs();
    const QString name
        = QStringLiteral("day_%1.log").arg(QDate::currentDate().toString(Qt::ISODate));
    open(name, QIODevice::WriteOnly | QIODevice::Append);
}

void FileLogger::open(const QString &fileName, QIODevice::OpenMode mode)
{
    enableAllLevelsForTheFile();
    const QMutexLocker lock(&m_mutex);
    m_logFile.close();
    m_logFile.setFileName(m_logDir.absoluteFilePath(fileName));
    // A file that cannot be opened stays closed and every message is dropped.
    m_logFile.open(mode);
}

void FileLogger::deleteOldLogs()
{
    const QDate today = QDate::currentDate();
    const QFileInfoList files
        = baseDir().entryInfoList({QStringLiteral("day_*.log")}, QDir::Files, QDir::NoSort);
    for (const QFileInfo &file : files) {
        const QDate date = QDate::fromString(file.baseName().mid(4), Qt::ISODate);
        const qint64 ageDays = date.isValid() ? date.daysTo(today) : 0;
        if (ageDays >= 8)
            QFile::remove(file.absoluteFilePath());
    }
}

void FileLogger::log(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    QThread *const thread = QThread::currentThread();
    const QCoreApplication *const app = QCoreApplication::instance();
    const bool foreignThread = app && thread != app->thread();
    const QString level = levelText(type).leftJustified(11);
    const QString time = QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz"));

    // Held for the whole line, and through the abort of a fatal message so that nothing
    // follows its line.
    m_mutex.lock();
    if (!m_logFile.isOpen()) {
        m_mutex.unlock();
        return;
    }
    QTextStream out(&m_logFile);
    out << time.leftJustified(14);
    if (foreignThread) {
        const QString threadText = QLatin1Char('(')
                                   + QString::number(reinterpret_cast<quintptr>(thread), 16)
                                   + QLatin1Char(')');
        out << threadText.leftJustified(10);
    }
    out << level << ' ' << message << '\n';
    out.flush();
    if (type == QtFatalMsg)
        std::abort();
    m_mutex.unlock();
}

QString FileLogger::fileName() const
{
    const QMutexLocker lock(&m_mutex);
    return m_logFile.fileName();
}

bool FileLogger::exportLogsToZipfile(const QString &zipPath) const
{
    // Not under the mutex: the archiver may log, and its messages come back here.
    return JlCompress::compressDir(zipPath, baseDir().absolutePath(), false);
}

} // namespace Lzk
