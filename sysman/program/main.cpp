#include "commandline.h"
#include "scriptjobqueue.h"

#include <app/core/config.h>
#include <app/core/interfacecheck.h>
#include <app/core/logging.h>
#include <app/shell/application.h>
#include <app/style/globalstyleparams.h>
#include <app/widgets/levelmeter.h>
#include <base/files/filelogger.h>
#include <base/files/fileutils.h>
#include <domain/config/dcruniversal.h>
#include <domain/mom/momlogging.h>
#include <scripting/runner/scriptoutput.h>
#include <scripting/runner/scriptrunner.h>
#include <sysman/main/appstyleconfig.h>
#include <sysman/main/systemmanagerwindow.h>

#include <QCommandLineParser>
#include <QDir>
#include <QFontDatabase>
#include <QHostAddress>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QSplashScreen>
#include <QTimer>

#include <memory>

namespace {

void addFontFromAppDir(const QString &fileName)
{
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(fileName);
    if (QFileInfo::exists(path))
        QFontDatabase::addApplicationFont(path);
}

void installLogging(const QCommandLineParser &parser)
{
    const QString mode = parser.value(QStringLiteral("log"));
    if (mode == u"console") {
        qInstallMessageHandler(Lzk::log2Console);
        return;
    }
    Lzk::FileLogger *logger = Lzk::FileLogger::instance();
    if (mode == u"session") {
        logger->initSessionBased();
    } else if (parser.isSet(QStringLiteral("scriptZud"))) {
        logger->setBaseDir(QDir(Zks::Scr::outDir()));
        logger->initSessionBased();
    } else {
        logger->initCircular();
    }
    qInstallMessageHandler(Lzk::log2File);
}

QHostAddress interfaceAddress(const QCommandLineParser &parser)
{
    const QString value = parser.value(QStringLiteral("itf"));
    if (value.isEmpty())
        return {};
    const QHostAddress address(value);
    if (address.isNull()) {
        QMessageBox::warning(nullptr,
                             QCoreApplication::translate("main", "Unrecognized Command Line Option"),
                             QCoreApplication::translate("main",
                                                         "%1 is not a valid host address. It'll "
                                                         "be ignored.")
                                 .arg(value));
    } else if (!Zks::isItfIpAvailable(address)) {
        QMessageBox::warning(
            nullptr,
            QCoreApplication::translate("main", "Interface Specified via Command Line Not Found"),
            QCoreApplication::translate(
                "main",
                "The interface %1, configured via command-line option, wasn't found. Until it is "
                "available, there'll be no network access. To use another network interface, "
                "remove or modify the --itf command line argument and restart the application.")
                .arg(value));
    }
    return address;
}

std::unique_ptr<QSplashScreen> makeSplashScreen()
{
    QPixmap image(QStringLiteral(":/splash.png"));
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const int width = std::min(image.width(), screen->availableGeometry().width() / 2);
        image = image.scaledToWidth(width, Qt::SmoothTransformation);
    }
    return std::make_unique<QSplashScreen>(image);
}

void applyRedrawInterval(const QString &text)
{
    int parsed = 0;
    if (const std::optional<int> interval = Zks::Man::redrawInterval(text, &parsed)) {
        Lzk::LevelMeter::RedrawInterval = *interval;
        qCDebug(lcApp) << "Setting Lzk::LevelMeter redraw interval to" << *interval << "ms";
    } else {
        qCWarning(lcApp) << "Ignoring illegal redrawItv argument" << parsed;
    }
}

// Queues the set jobs in their fixed order; the runner outlives the queue's run.
void runScriptModeOptions(const QCommandLineParser &parser,
                          Zks::ScriptRunner &runner,
                          Zks::Man::ScriptJobQueue &queue,
                          const QHostAddress &itf)
{
    const QStringList jobs = Zks::Man::scriptJobs(parser);
    for (const QString &job : jobs) {
        const QString value = parser.value(job);
        if (job == u"xovIdx") {
            queue.add([&runner, value] { runner.buildXovPresetIdx(value); });
        } else if (job == u"zsdgen") {
            const bool skip = parser.isSet(QStringLiteral("skipValidation"));
            queue.add([&runner, value, skip] { runner.buildZsd(value, skip); });
        } else if (job == u"paddgen") {
            queue.add([&runner, value] { runner.buildPadd(value); });
        } else if (job == u"dddgen") {
            queue.add([&runner, value] { runner.buildDdd(value); });
        } else if (job == u"scriptZud") {
            const QString recompute = parser.value(QStringLiteral("recompute"));
            queue.add([&runner, value, recompute, itf] { runner.runZudScript(value, recompute, itf); });
        } else if (job == u"suffixes") {
            queue.add([&runner] { runner.printSuffixes(); });
        } else if (job == u"patchScenario") {
            queue.add([&runner, value] { runner.patchSecnario(value); });
        }
    }
    queue.start();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet("ZKS_APPDATA_DIR"))
        Lzk::setAppDataDir(qEnvironmentVariable("ZKS_APPDATA_DIR"));
    // Qt 6 always scales by the device pixel ratio unless this is off; Lzk::Scaler alone
    // scales the program.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication::setStyle(QStringLiteral("fusion"));
    Lzk::Application app(Config::BrandName, Config::AppName, argc, argv);

    for (const char *font : {"NotoSans-Regular.ttf",
                             "NotoSans-Bold.ttf",
                             "NotoSans-Italic.ttf",
                             "NotoSans-BoldItalic.ttf"})
        addFontFromAppDir(QString::fromLatin1(font));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZK_VERSION));

    QCommandLineParser parser;
    Zks::Man::addStartupOptions(parser);
    parser.process(app);

    const bool scriptMode = !Zks::Man::scriptJobs(parser).isEmpty();
    if (parser.isSet(QStringLiteral("scriptZud")))
        Zks::Scr::prepareOutDir();
    const QByteArray message = Zks::Man::startupMessage(parser.positionalArguments());

    if (!scriptMode && app.isSecondary()) {
        if (app.sendMessage(message, 100))
            return 0;
        const QString appName = QCoreApplication::translate("Config", Config::FullAppName);
        QMessageBox::critical(nullptr,
                              QCoreApplication::translate("main", "%1 Not Responding").arg(appName),
                              QCoreApplication::translate("main",
                                                          "There seems to be antoher open "
                                                          "instance of %1, but it is not "
                                                          "responding.")
                                  .arg(appName));
        return -1;
    }

    const int flashMbit = Zks::Man::flashSizeMbit(parser.value(QStringLiteral("flash_mbit")));
    installLogging(parser);
    const QHostAddress itf = interfaceAddress(parser);
    const std::unique_ptr<QSplashScreen> splash = makeSplashScreen();

    if (scriptMode) {
        qCDebug(lcApp) << "Starting Scriptrun" << QCoreApplication::organizationName()
                       << QGuiApplication::applicationDisplayName() << ", version"
                       << QCoreApplication::applicationVersion() << ", args"
                       << QCoreApplication::arguments();
    } else {
        qCDebug(lcApp) << "Starting" << QCoreApplication::organizationName()
                       << QGuiApplication::applicationDisplayName() << ", version"
                       << QCoreApplication::applicationVersion();
        splash->show();
        splash->showMessage(QCoreApplication::applicationVersion(),
                            Qt::AlignLeft | Qt::AlignBottom,
                            Qt::white);
        QCoreApplication::processEvents();
        applyRedrawInterval(parser.value(QStringLiteral("redrawItv")));
    }

    QSettings::setDefaultFormat(QSettings::IniFormat);
    const auto repo = std::make_unique<Lzl::DCRUniversal>(QDir(Lzl::DCRUniversal::shippedFolder()),
                                                          Lzl::DCRUniversal::shippedFnams());

    if (scriptMode) {
        AppStyleConfig::initPalette(QString());
        Zks::ScriptRunner runner(repo.get());
        Zks::Man::ScriptJobQueue queue(runner);
        QObject::connect(&queue, &Zks::Man::ScriptJobQueue::finished, &app, &QCoreApplication::exit);
        QTimer::singleShot(0, &app, [&] { runScriptModeOptions(parser, runner, queue, itf); });
        return app.exec();
    }

    Lzl::Mom::setLoggingDir(parser.value(QStringLiteral("momLog")));
    const QString liveStyleDir = parser.value(QStringLiteral("qstyle"));
    if (!liveStyleDir.isEmpty())
        qCDebug(lcApp) << "Live styling dir set to" << liveStyleDir;
    AppStyleConfig::initPalette(liveStyleDir);
    QPalette palette = QApplication::palette();
    palette.setBrush(QPalette::Link, QBrush(Lzk::GlobalStyleParams::instance()->linkFontColor()));
    QApplication::setPalette(palette);

    auto window = std::make_unique<Zks::Man::SystemManagerWindow>(repo.get(), flashMbit, itf);
    window->show();
    splash->finish(window.get());
    if (!parser.positionalArguments().isEmpty()) {
        // The same path as a message from a second start.
        QTimer::singleShot(0, window.get(), [&window, message] {
            window->processApplicationMessage(message);
        });
    }
    // A close while the splash waited for the window ran before the event loop, where Qt
    // drops the quit; the window is then hidden and the program would run on unseen.
    if (!window->isVisible())
        return 0;
    const int result = app.exec();
    window.reset();
    return result;
}
