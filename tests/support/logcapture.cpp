#include "logcapture.h"

#include <QLoggingCategory>
#include <QMutexLocker>

namespace ZkTest {

LogCapture::LogCapture(const QString &filterRules)
    : m_filtered(!filterRules.isEmpty())
{
    Q_ASSERT(!s_current);
    if (m_filtered)
        QLoggingCategory::setFilterRules(filterRules);
    s_current = this;
    m_previous = qInstallMessageHandler(&LogCapture::handle);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(m_previous);
    s_current = nullptr;
    if (m_filtered)
        QLoggingCategory::setFilterRules(QString());
}

QList<LogCapture::Message> LogCapture::messages() const
{
    const QMutexLocker lock(&m_mutex);
    return m_messages;
}

QStringList LogCapture::texts() const
{
    QStringList result;
    for (const Message &m : messages())
        result.append(m.text);
    return result;
}

QStringList LogCapture::texts(QtMsgType type) const
{
    QStringList result;
    for (const Message &m : messages()) {
        if (m.type == type)
            result.append(m.text);
    }
    return result;
}

QStringList LogCapture::lines() const
{
    QStringList result;
    for (const Message &m : messages()) {
        const char *level = "debug";
        switch (m.type) {
        case QtDebugMsg:
            break;
        case QtInfoMsg:
            level = "info";
            break;
        case QtWarningMsg:
            level = "warning";
            break;
        case QtCriticalMsg:
            level = "critical";
            break;
        case QtFatalMsg:
            level = "fatal";
            break;
        }
        result.append(QString::fromLatin1(level) + u' ' + m.text);
    }
    return result;
}

bool LogCapture::contains(const QString &text) const
{
    for (const QString &line : lines()) {
        if (line.contains(text))
            return true;
    }
    return false;
}

// Worker threads log too, hence the lock.
void LogCapture::handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    LogCapture *const self = s_current;
    const QMutexLocker lock(&self->m_mutex);
    self->m_messages.append({type, QString::fromUtf8(context.category), text});
}

} // namespace ZkTest
