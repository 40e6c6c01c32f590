#pragma once

#include <QList>
#include <QMutex>
#include <QString>
#include <QtGlobal>

// Collects the messages of a scope instead of printing them; restores the previous handler
// on destruction. One at a time.
class MessageCapture
{
  public:
    struct Message
    {
        QtMsgType type;
        QString category;
        QString text;
    };

    MessageCapture()
    {
        s_current = this;
        m_previous = qInstallMessageHandler(&MessageCapture::handle);
    }
    ~MessageCapture()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    MessageCapture(const MessageCapture &) = delete;
    MessageCapture &operator=(const MessageCapture &) = delete;

    QList<Message> messages() const
    {
        const QMutexLocker lock(&m_mutex);
        return m_messages;
    }

    QStringList texts() const
    {
        QStringList result;
        for (const Message &m : messages())
            result.append(m.text);
        return result;
    }

  private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        MessageCapture *const self = s_current;
        const QMutexLocker lock(&self->m_mutex);
        self->m_messages.append({type, QString::fromUtf8(context.category), text});
    }

    static inline MessageCapture *s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_mutex;
    QList<Message> m_messages;
};
