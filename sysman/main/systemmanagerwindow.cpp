#include "systemmanagerwindow.h"

#include "appstyleconfig.h"

#include <app/core/config.h>
#include <app/core/logging.h>
#include <app/core/widgethelpers.h>
#include <app/shell/application.h>
#include <domain/devicemanager/devicemanager.h>

#include <QCoreApplication>
#include <QLabel>

namespace Zks::Man {

SystemManagerWindow::SystemManagerWindow(const Lzk::DeviceConfigRepo *repo,
                                         int flashMbit,
                                         const QHostAddress &itf,
                                         QWidget *parent)
    : QMainWindow(parent)
    , m_repo(repo)
    , m_flashMbit(flashMbit)
    , m_itf(itf)
{
    setObjectName(QStringLiteral("SystemManagerWindow"));
    setWindowTitle(QCoreApplication::translate("Config", Config::FullAppName));
    auto *label = new QLabel(moduleName(), this);
    label->setAlignment(Qt::AlignCenter);
    setCentralWidget(label);
    resize(800, 500);
    setStyleSheet(AppStyleConfig::initAndBuildStylesheet(this));

    if (auto *app = qobject_cast<Lzk::Application *>(QCoreApplication::instance())) {
        connect(app, &Lzk::Application::receivedMessage, this,
                &SystemManagerWindow::processApplicationMessage);
        connect(app, &Lzk::Application::fileOpenRequested, this,
                &SystemManagerWindow::processFileOpenRequest);
    }

    m_deviceManager = new Lzl::DeviceManager(m_repo, m_itf, this);
    // Devices keep their control connection until told; let them go before the program ends.
    connect(qApp, &QCoreApplication::aboutToQuit, m_deviceManager,
            &Lzl::DeviceManager::stopAllConnections);
    m_deviceManager->initSerialPolling();
    m_deviceManager->initIpPolling();
}

QString SystemManagerWindow::moduleName() const
{
    return QCoreApplication::translate("Config", Config::ModuleNameManager);
}

void SystemManagerWindow::processApplicationMessage(const QByteArray &message)
{
    qCInfo(lcApp) << "Received application message:" << message;
    static const QByteArray openPrefix("open:");
    if (message.startsWith("raise"))
        Lzk::showAndRaise(this);
    else if (message.startsWith(openPrefix))
        processFileOpenRequest(QString::fromUtf8(message.mid(openPrefix.size())));
    else
        qCWarning(lcApp) << "Message is not understood. Ignoring.";
}

void SystemManagerWindow::processFileOpenRequest(const QString &fnam)
{
    qCWarning(lcApp) << "Opening files is not available in this build:" << fnam;
}

} // namespace Zks::Man
