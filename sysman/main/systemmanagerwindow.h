#pragma once

#include <QHostAddress>
#include <QMainWindow>

namespace Lzk {
class DeviceConfigRepo;
} // namespace Lzk

namespace Lzl {
class DeviceManager;
} // namespace Lzl

namespace Zks::Man {

// The System Manager's main window. It answers the messages of later program starts; the
// modules it opens are not part of this build yet and are reported as not available.
class SystemManagerWindow final : public QMainWindow
{
    Q_OBJECT
public:
    SystemManagerWindow(const Lzk::DeviceConfigRepo *repo,
                        int flashMbit,
                        const QHostAddress &itf,
                        QWidget *parent = nullptr);

    // "raise" shows the window, "open:<UTF-8 path>" opens the file; anything else is dropped.
    void processApplicationMessage(const QByteArray &message);
    void processFileOpenRequest(const QString &fnam);

    QString moduleName() const;
    int flashMbit() const { return m_flashMbit; }
    QHostAddress interfaceAddress() const { return m_itf; }
    Lzl::DeviceManager *deviceManager() const { return m_deviceManager; }

private:
    const Lzk::DeviceConfigRepo *m_repo = nullptr;
    int m_flashMbit = 0;
    QHostAddress m_itf;
    Lzl::DeviceManager *m_deviceManager = nullptr; // child
};

} // namespace Zks::Man
