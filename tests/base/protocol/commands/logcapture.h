#pragma once

#include <QStringList>

#include <utility>

// Collects the protocol's log lines while it lives, each prefixed with its level.
class ProtocolLogCapture
{
public:
    ProtocolLogCapture()
    {
        s_lines.clear();
        m_previous = qInstallMessageHandler(&ProtocolLogCapture::handle);
    }
    ~ProtocolLogCapture() { qInstallMessageHandler(m_previous); }
    ProtocolLogCapture(const ProtocolLogCapture &) = delete;
    ProtocolLogCapture &operator=(const ProtocolLogCapture &) = delete;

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
