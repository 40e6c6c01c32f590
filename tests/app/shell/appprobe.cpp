// Child process of the application-object tests. Usage:
//   app_shell_probe listen <appName>   reports primary or secondary, then prints the first
//                                      received message and quits
//   app_shell_probe send <appName> <message>
//   app_shell_probe throw              throws a character string from a timer slot
//   app_shell_probe fileopen           posts one file-open event
#include <app/shell/application.h>

#include <QFileOpenEvent>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>

namespace {

void say(const QByteArray &line)
{
    std::fputs((line + '\n').constData(), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return 64;
    const QByteArray mode = argv[1];
    const QString appName = argc > 2 ? QString::fromUtf8(argv[2]) : QStringLiteral("Probe");
    Lzk::Application app(QStringLiteral("ZkTest"), appName, argc, argv);

    if (mode == "listen") {
        say(app.isSecondary() ? "secondary" : "primary");
        if (app.isSecondary())
            return 0;
        QObject::connect(&app, &Lzk::Application::receivedMessage, &app, [](const QByteArray &m) {
            say("message:" + m);
            QTimer::singleShot(200, qApp, [] { QCoreApplication::exit(0); });
        });
        return app.exec();
    }
    if (mode == "send") {
        if (argc < 4)
            return 64;
        return app.sendMessage(QByteArray(argv[3]), 1000) ? 0 : 3;
    }
    if (mode == "throw") {
        // Closes the box the escaped exception brings up, after reporting its text.
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, &app, [] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                say("title:" + box->windowTitle().toUtf8());
                say("text:" + box->text().toUtf8());
                box->accept();
            }
        });
        closer.start(20);
        QTimer::singleShot(0, &app, [] { throw "boom \xc3\xa4"; });
        const int result = app.exec();
        say("exit:" + QByteArray::number(result));
        return 0;
    }
    if (mode == "fileopen") {
        int requests = 0;
        QObject::connect(&app, &Lzk::Application::fileOpenRequested, &app, [&requests](const QString &f) {
            ++requests;
            say("file:" + f.toUtf8());
        });
        QCoreApplication::postEvent(&app, new QFileOpenEvent(QStringLiteral("/tmp/a.zud")));
        QTimer::singleShot(50, &app, [] { QCoreApplication::exit(0); });
        app.exec();
        say("requests:" + QByteArray::number(requests));
        return 0;
    }
    return 64;
}
