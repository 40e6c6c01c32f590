#pragma once

#include <QLoggingCategory>
#include <QStringList>

// Collects what the preset tree logs, with its debug output switched on.
class LogCapture
{
public:
    LogCapture()
    {
        s_lines.clear();
        QLoggingCategory::setFilterRules(QStringLiteral("zk.base.presettree.debug=true"));
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules(QString());
    }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    bool contains(const QString &text) const
    {
        for (const QString &line : std::as_const(s_lines)) {
            if (line.contains(text))
                return true;
        }
        return false;
    }
    const QStringList &lines() const { return s_lines; }

private:
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        static const char *const levels[] = {"debug", "warning", "critical", "fatal", "info"};
        s_lines.append(QString::fromLatin1(levels[type]) + u' ' + message);
    }

    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};
