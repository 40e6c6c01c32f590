#include "firmwaretestsupport.h"

#include <QTest>
#include <QUdpSocket>

namespace ZkTest {

using namespace Lzk;

V1TestDevice::V1TestDevice(DeviceCommunicator *communicator, const ConnectionInfo &peer)
    : m_communicator(communicator)
    , m_peer(peer)
    , m_factory(peer, 1)
    , m_data(makeRecord(QStringLiteral("Old"), 130))
{}

void V1TestDevice::setOnline(bool online)
{
    m_online = online;
    emit onlineStateChanged(this);
    emit deviceDataChanged(this);
}

bool TestBootloaderRepo::blUpdateRequired(const DeviceData &,
                                          const FirmwareVersionNumber &required,
                                          const FirmwareVersionNumber &current) const
{
    return required.major() != current.major() || required.minor() != current.minor()
           || required.patch() != current.patch();
}

QString TestBootloaderRepo::blFilename(const DeviceData &,
                                       const FirmwareVersionNumber &version) const
{
    asked.append(version);
    return files.value(
        QStringLiteral("%1.%2.%3").arg(version.major()).arg(version.minor()).arg(version.patch()));
}

QByteArray TestBootloaderRepo::decrypt(const QByteArray &container) const
{
    // Stands in for the real decryption: the body behind the head, reversed.
    QByteArray plain = container.mid(FirmwareUploader::sfwuHeadSize);
    std::reverse(plain.begin(), plain.end());
    return plain;
}

UploaderSpy::UploaderSpy(FirmwareUploader &uploader)
    : finished(&uploader, &FirmwareUploader::finished)
{
    QObject::connect(&uploader,
                     &FirmwareUploader::logOutputAvailable,
                     &uploader,
                     [this, &uploader](const QString &text) {
                         texts.append(text);
                         titles.append(uploader.lastLogTitle());
                     });
    QObject::connect(&uploader, &FirmwareUploader::transferProgressed, &uploader, [this](double p) {
        progress.append(p);
    });
}

std::optional<FirmwareUploader::Status> UploaderSpy::status() const
{
    if (finished.size() != 1)
        return std::nullopt;
    return finished.at(0).at(0).value<FirmwareUploader::Status>();
}

bool UploaderSpy::waitForEnd(int ms)
{
    return QTest::qWaitFor([this] { return !finished.isEmpty(); }, ms);
}

QByteArray sfwu(const char *tag, const char *kind, const QByteArray &body)
{
    return QByteArray(tag, 4) + QByteArray(kind, 4) + body;
}

QByteArray rawImage(qsizetype size, bool sameFamilyFields)
{
    QByteArray image(size, '\x11');
    image.replace(32, 4, QByteArray("\xEF\xBE\xAD\xDE", 4));
    if (size >= 136) {
        image.replace(128, 4, QByteArray("ABCD"));
        image.replace(132, 4, QByteArray(sameFamilyFields ? "ABCD" : "ABCE"));
    }
    return image;
}

quint16 freeUdpPort(const QHostAddress &address)
{
    QUdpSocket probe;
    if (!probe.bind(address, 0))
        return 0;
    return probe.localPort();
}

} // namespace ZkTest
