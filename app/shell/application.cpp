#include "application.h"

#include <app/core/logging.h>

#include <QCryptographicHash>
#include <QEventLoop>
#include <QFileOpenEvent>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMessageBox>
#include <QPointer>
#include <QSharedMemory>
#include <QTimer>

#include <exception>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace Lzk {

namespace {

QString currentUserId()
{
#ifdef Q_OS_UNIX
    return QString::number(::getuid());
#else
    return qEnvironmentVariable("USERNAME");
#endif
}

} // namespace

QString Application::instanceKey(const QString &organisation, const QString &application)
{
    // The user id keeps one user's instance from blocking another user's start.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArrayView("LzkApplication"));
    hash.addData(organisation.toUtf8());
    hash.addData(application.toUtf8());
    hash.addData(currentUserId().toUtf8());
    return QString::fromLatin1(hash.result().toBase64()).replace(QLatin1Char('/'),
                                                                 QLatin1Char('_'));
}

Application::Application(const QString &organisation,
                         const QString &application,
                         int &argc,
                         char **argv)
    : QApplication(argc, argv)
    , m_key(instanceKey(organisation, application))
{
    m_sharedMemory = new QSharedMemory(m_key, this);
    setOrganizationName(organisation);
    setApplicationName(application);
    bool primary = m_sharedMemory->create(1, QSharedMemory::ReadWrite);
    if (!primary && m_sharedMemory->error() == QSharedMemory::AlreadyExists) {
        // A segment that a killed primary left behind (or one whose system key a new key file
        // happens to share) has no process attached: attaching and detaching removes it.
        QSharedMemory stale(m_key);
        if (stale.attach(QSharedMemory::ReadWrite))
            stale.detach();
        primary = m_sharedMemory->create(1, QSharedMemory::ReadWrite);
    }
    if (primary)
        startServer();
    connect(this, &QGuiApplication::lastWindowClosed, this, [this] {
        m_lastWindowWasClosed = true;
    });
}

Application::~Application() = default;

void Application::startServer()
{
    QLocalServer::removeServer(m_key);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_key))
        qCWarning(lcApp) << "Cannot listen for application messages:" << m_server->errorString();
    connect(m_server, &QLocalServer::newConnection, this, &Application::onConnectionToServer);
}

void Application::onConnectionToServer()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        // A message may arrive in parts; it is complete when the sender closes.
        auto buffer = std::make_shared<QByteArray>();
        auto finish = [this, socket, buffer] {
            if (socket->property("zkDelivered").toBool())
                return;
            socket->setProperty("zkDelivered", true);
            buffer->append(socket->readAll());
            if (!buffer->isEmpty())
                emit receivedMessage(*buffer);
            socket->deleteLater();
        };
        connect(socket, &QLocalSocket::readyRead, socket, [socket, buffer] {
            buffer->append(socket->readAll());
        });
        connect(socket, &QLocalSocket::disconnected, this, finish);
        buffer->append(socket->readAll());
        if (socket->state() == QLocalSocket::UnconnectedState)
            finish();
    }
}

bool Application::sendMessage(const QByteArray &message, int timeoutMs)
{
    QLocalSocket socket;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool written = false;
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(&socket, &QLocalSocket::connected, &loop, [&] {
        if (socket.write(message) != message.size()) {
            loop.quit();
        } else if (socket.bytesToWrite() == 0) {
            written = true;
            socket.disconnectFromServer();
        }
    });
    connect(&socket, &QLocalSocket::bytesWritten, &loop, [&] {
        if (socket.bytesToWrite() == 0) {
            written = true;
            socket.disconnectFromServer();
        }
    });
    connect(&socket, &QLocalSocket::disconnected, &loop, &QEventLoop::quit);
    connect(&socket, &QLocalSocket::errorOccurred, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    socket.connectToServer(m_key, QIODevice::ReadWrite);
    if (socket.state() != QLocalSocket::UnconnectedState)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    socket.abort();
    return written;
}

bool Application::event(QEvent *event)
{
    if (event->type() == QEvent::FileOpen) {
        emit fileOpenRequested(static_cast<QFileOpenEvent *>(event)->file());
        return true;
    }
    return QApplication::event(event);
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        reportEscapedException(QString::fromUtf8(e.what()));
    } catch (const char *text) {
        reportEscapedException(QString::fromUtf8(text));
    }
    return false;
}

void Application::reportEscapedException(const QString &message)
{
    qCCritical(lcApp) << "Exception escaped event delivery:" << message;
    QMessageBox::critical(nullptr,
                          tr("Something has gone wrong..."),
                          tr("Tell this to the support team, they may be able to help you:")
                              + QStringLiteral("\n\"%1\"").arg(message));
    exit(1);
}

} // namespace Lzk
