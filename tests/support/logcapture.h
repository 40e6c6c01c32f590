#pragma once

#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace ZkTest {

// Collects the messages logged while it lives instead of printing them, and restores the
// previous handler afterwards. One at a time. Filter rules given to it switch on output a
// test wants to see (e.g. "zk.base.presettree.debug=true") and are cleared again at the end.
class LogCapture
{
public:
    struct Message
    {
        QtMsgType type = QtDebugMsg;
        QString category;
        QString text;
    };

    explicit LogCapture(const QString &filterRules = {});
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QList<Message> messages() const;
    QStringList texts() const;
    QStringList texts(QtMsgType type) const;
    QStringList warnings() const { return texts(QtWarningMsg); }
    // Each message as "<level> <text>", level one of debug, info, warning, critical, fatal.
    QStringList lines() const;
    // Whether any line holds the text.
    bool contains(const QString &text) const;

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text);

    static inline LogCapture *s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
    bool m_filtered = false;
    mutable QMutex m_mutex;
    QList<Message> m_messages;
};

} // namespace ZkTest
