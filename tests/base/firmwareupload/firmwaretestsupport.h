#pragma once

#include <base/devices/device.h>
#include <base/firmware/abstractbootloaderrepository.h>
#include <base/firmwareupload/firmwareuploader.h>
#include <base/protocol/commands/v1devicecommandfactory.h>

#include <QHash>
#include <QList>
#include <QSignalSpy>
#include <QStringList>

#include <memory>
#include <tests/base/devices/testdevices.h>

namespace ZkTest {

constexpr quint32 firmwareDeviceId = 0xF1A3;

// A device that speaks message version 1 through any communicator.
class V1TestDevice final : public Lzk::Device
{
    Q_OBJECT
public:
    V1TestDevice(Lzk::DeviceCommunicator *communicator, const Lzk::ConnectionInfo &peer);

    Lzk::ConnectionInfo connectionInfo() const override { return m_peer; }
    Lzk::DeviceData deviceData() const override { return m_data; }
    Lzk::DeviceDataExtension deviceDataExtension() const override { return {}; }
    QBitArray onlineStatus() const override { return QBitArray(1, m_online); }
    int nComponents() const override { return 1; }
    QList<const Lzk::AbstractDeviceCommandFactory *> cmdFactories() const override
    {
        return {&m_factory};
    }
    Lzk::SubmitDeviceDataRequest *
    submitDeviceDataInternal(const Lzk::DeviceData &, const QByteArray &, bool, quint8) override
    {
        return nullptr;
    }
    Lzk::DeviceCommunicator *communicator() override { return m_communicator.data(); }
    Lzk::tDeviceData patchDeviceDataForMember(const Lzk::tDeviceData &record, int) const override
    {
        return record;
    }

    // Sets the state and tells about it as the device object does.
    void setOnline(bool online);

private:
    QPointer<Lzk::DeviceCommunicator> m_communicator;
    Lzk::ConnectionInfo m_peer;
    Lzk::V1DeviceCommandFactory m_factory;
    Lzk::DeviceData m_data;
    bool m_online = true;
};

// Boot loaders by their first three version parts; a required version that differs from the
// current one needs an update.
class TestBootloaderRepo final : public Lzk::AbstractBootloaderRepository
{
public:
    bool blUpdateRequired(const Lzk::DeviceData &,
                          const Lzk::FirmwareVersionNumber &required,
                          const Lzk::FirmwareVersionNumber &current) const override;
    QString blFilename(const Lzk::DeviceData &,
                       const Lzk::FirmwareVersionNumber &version) const override;
    QByteArray decrypt(const QByteArray &container) const override;

    // "a.b.c" → file path.
    QHash<QString, QString> files;
    mutable QList<Lzk::FirmwareVersionNumber> asked;
};

// Everything an uploader reports.
struct UploaderSpy
{
    explicit UploaderSpy(Lzk::FirmwareUploader &uploader);

    // The one final status; none while running or after two.
    std::optional<Lzk::FirmwareUploader::Status> status() const;
    // Generous: a loaded test machine with sanitizers runs the whole procedure slowly.
    bool waitForEnd(int ms = 60000);

    QSignalSpy finished;
    QStringList titles;
    QStringList texts;
    QList<double> progress;
};

// A container of the given family tag and kind (")FWU" or ")FWE") around a body.
QByteArray sfwu(const char *tag, const char *kind, const QByteArray &body);
// A raw image with the mark at 32; `sameFamilyFields` makes the words at 128 and 132 equal.
QByteArray rawImage(qsizetype size, bool sameFamilyFields);
// A UDP port on the address that nobody holds right now.
quint16 freeUdpPort(const QHostAddress &address);

} // namespace ZkTest
