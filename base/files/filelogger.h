#pragma once

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QString>
#include <QtGlobal>

namespace Lzk {

// Message handlers for qInstallMessageHandler. log2File writes into the file of the single
// FileLogger; the console handlers write "level, source file, message" to stderr or stdout.
// All three abort after writing a fatal message.
void log2File(QtMsgType type, const QMessageLogContext &context, const QString &message);
void log2Console(QtMsgType type, const QMessageLogContext &context, const QString &message);
void log2Stdout(QtMsgType type, const QMessageLogContext &context, const QString &message);

// The process's log file in the "logs" folder of the application data directory: either one
// "session.log" per start or one "day_<date>.log" per day, kept for a week. Lines from
// different threads never mix.
class FileLogger final
{
  public:
    static FileLogger *instance();

    ~FileLogger();
    FileLogger(const FileLogger &) = delete;
    FileLogger &operator=(const FileLogger &) = delete;

    // Takes effect with the next initialisation.
    void setBaseDir(const QDir &dir);
    QDir baseDir() const;

    // Opens an emptied "session.log".
    void initSessionBased();
    // Deletes old day files, then appends to today's "day_<yyyy-MM-dd>.log".
    void initCircular();
    // Removes "day_*.log" files dated 8 or more days back.
    void deleteOldLogs();

    // Writes one line when a log file is open, drops the message otherwise.
    void log(QtMsgType type, const QMessageLogContext &context, const QString &message);

    // Absolute path of the current log file, empty before an initialisation.
    QString fileName() const;

    // Packs the files that lie directly in the log folder into a zip archive.
    [[nodiscard]] bool exportLogsToZipfile(const QString &zipPath) const;

  private:
    FileLogger();
    void open(const QString &fileName, QIODevice::OpenMode mode);

    QDir m_logDir;
    QFile m_logFile;
    mutable QMutex m_mutex;
};

} // namespace Lzk
