#pragma once

#include <QApplication>
#include <QByteArray>
#include <QString>

class QLocalServer;
class QSharedMemory;

namespace Lzk {

// The program's application object: the first start of a user is primary and listens on a
// local socket; later starts are secondary and may hand one message to it. Exceptions that
// escape event delivery end the program with a message instead of a crash.
class Application final : public QApplication
{
    Q_OBJECT
public:
    Application(const QString &organisation, const QString &application, int &argc, char **argv);
    ~Application() override;

    bool isSecondary() const { return m_server == nullptr; }
    QString key() const { return m_key; }

    // Connects to the primary instance and writes the message; false when that does not
    // finish within timeoutMs. Runs its own short event loop, so it can be called before exec.
    bool sendMessage(const QByteArray &message, int timeoutMs);

    bool lastWindowWasClosed() const { return m_lastWindowWasClosed; }

    // Per user, organisation and application.
    static QString instanceKey(const QString &organisation, const QString &application);

signals:
    // One complete message: the bytes of one connection up to its close.
    void receivedMessage(const QByteArray &message);
    void fileOpenRequested(const QString &fnam);

protected:
    bool event(QEvent *event) override;

public:
    bool notify(QObject *receiver, QEvent *event) override;

private:
    void startServer();
    void onConnectionToServer();
    void reportEscapedException(const QString &message);

    QString m_key;
    QSharedMemory *m_sharedMemory = nullptr; // child of this
    QLocalServer *m_server = nullptr;        // child of this, primary only
    bool m_lastWindowWasClosed = false;
};

} // namespace Lzk
