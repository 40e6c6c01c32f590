#pragma once

#include "deviceengine.h"

#include <QByteArray>
#include <QList>
#include <QObject>

namespace Lzk::FakeDevice {

// What one component reports to a firmware version query.
struct ComponentVersions
{
    quint32 firmware = 0x02010000;
    quint32 currentBootloader = 0x01000000;
    quint32 requiredBootloader = 0x01000000;
};

struct ReceivedImage
{
    quint8 component = 0;
    bool bootloader = false;
    QByteArray data;
};

// The firmware side of a device: version queries, image uploads and the switch into the boot
// loader (version 2) or the firmware update ping (version 1). Everything else goes to the
// fallback, usually the engine's canned replies.
class FirmwareResponder final : public QObject, public AbstractResponder
{
    Q_OBJECT
public:
    static constexpr int deviceDataType = 2;
    static constexpr int firmwareType = 11;
    static constexpr int bootloaderType = 12;

    explicit FirmwareResponder(AbstractResponder *fallback, QObject *parent = nullptr);

    // Component i answers with entry i; components past the list answer zeros.
    void setComponents(const QList<ComponentVersions> &components) { m_components = components; }
    QList<ComponentVersions> components() const { return m_components; }
    // Boot-loader images for these components are refused with INTERNAL.
    void setRejectedBootloaders(const QList<int> &components)
    {
        m_rejectedBootloaders = components;
    }

    const QList<ReceivedImage> &images() const { return m_images; }
    int versionQueries() const { return m_versionQueries; }

    Reply reply(const ReceivedCommand &command) override;

    // The reply bytes of a version query, as a device lays them out.
    static QByteArray versionReply(const ComponentVersions &versions);

signals:
    void imageReceived(const Lzk::FakeDevice::ReceivedImage &image);
    // true: into the boot loader (a version-1 device then fetches its image by TFTP);
    // false: install the uploaded firmware and restart.
    void switchRequested(bool toBootloader);

private:
    AbstractResponder *m_fallback = nullptr; // not owned
    QList<ComponentVersions> m_components{ComponentVersions{}};
    QList<int> m_rejectedBootloaders;
    QList<ReceivedImage> m_images;
    int m_versionQueries = 0;
};

} // namespace Lzk::FakeDevice
