#pragma once

#include "deviceids.h"
#include "tdevicedata.h"

#include <base/core/firmwareversionnumber.h>

#include <QHostAddress>
#include <QList>
#include <QMetaType>
#include <QValidator>
#include <qqmlintegration.h>

#include <optional>

namespace Lzk {

// What differs between the components of one device.
struct DeviceDataConsistencyState
{
    bool namesConsistent = true;
    quint16 inconsistentGenericFlags = 0;
    bool startupPresetConsistent = true;

    bool isFlagConsistent(int bit) const;

    friend bool operator==(const DeviceDataConsistencyState &, const DeviceDataConsistencyState &)
        = default;
};

// The device-data records of one device, one per component in component order. Getters read
// the first record, setters write the first record only. A value without records is not valid;
// its getters read zeros and its setters change nothing.
class DeviceData
{
    Q_GADGET
    QML_VALUE_TYPE(deviceData)
    Q_PROPERTY(QString name READ name WRITE setNameIfValid)
    Q_PROPERTY(int firmwareVariant READ firmwareVariant)
    Q_PROPERTY(bool isValid READ isValid)
    Q_PROPERTY(quint16 serial READ serial WRITE setSerial)
    Q_PROPERTY(QHostAddress ip READ ip WRITE setIp)

public:
    static constexpr int nameLimit = 32;

    DeviceData() = default;
    explicit DeviceData(const tDeviceData &record);
    explicit DeviceData(QList<tDeviceData> records);

    // One or more whole records laid end to end; anything else is no device data.
    static std::optional<DeviceData> fromBytes(QByteArrayView bytes);
    QByteArray toBytes() const;

    const QList<tDeviceData> &data() const { return m_records; }
    // Write access to the first record. A value without records stays without: it hands out
    // a zeroed scratch record whose changes are dropped, as its setters drop theirs.
    tDeviceData &data();
    // A one-component value with a copy of record `index`; invalid when out of range.
    DeviceData componentData(qsizetype index) const;
    qsizetype componentCount() const { return m_records.size(); }

    bool isValid() const { return !m_records.isEmpty(); }

    DeviceTypeId typeId() const { return DeviceTypeId(first().deviceTypeId); }
    FirmwareVersionNumber firmwareVersion() const;

    quint16 serial() const { return first().serial; }
    void setSerial(quint16 serial);

    QHostAddress ip() const { return QHostAddress(first().ip); }
    void setIp(const QHostAddress &address);
    QHostAddress gateway() const { return QHostAddress(first().gateway); }
    void setGateway(const QHostAddress &address);
    quint8 subnetPrefixLength() const { return first().subnetPrefixLength; }
    void setSubnetPrefixLength(quint8 length);

    VendorId vendorId() const { return VendorId(first().vendorId); }
    void setVendorId(VendorId id);

    quint8 startupPreset() const { return first().startupPreset; }
    void setStartupPreset(quint8 preset);

    quint32 hardwareFeatures() const { return first().hardwareFeatures; }
    void setFeature(int bit, bool on); // bit modulo 32
    quint16 genericFlags() const { return first().genericFlags; }
    void setGenericFlag(int bit, bool on); // bit modulo 32; 16 to 31 change nothing

    quint16 metaFlags() const { return first().metaFlags; }
    quint8 diagnosticState() const { return first().diagnosticState; }
    quint8 firmwareVariant() const { return first().firmwareVariant; }
    quint8 nComponentsClaimed() const { return first().nComponentsClaimed; }

    QString name() const;
    // Throws IllegalDeviceName for an empty, too long or non-Latin-1 name.
    void setName(const QString &name);
    static QValidator::State validateName(const QString &name);

    bool isConsistent() const;
    DeviceDataConsistencyState consistencyState() const;
    bool isFirmwareConsistent() const;

    friend bool operator==(const DeviceData &, const DeviceData &) = default;

private:
    const tDeviceData &first() const;
    tDeviceData *firstForWrite();
    // The dashboard writes names through the property; it must not throw into the engine.
    void setNameIfValid(const QString &name);

    QList<tDeviceData> m_records;
};

// Intermediate for an empty text, invalid for `limit` or more characters or anything outside
// Latin-1, else acceptable.
QValidator::State validateName(const QString &name, int limit);

} // namespace Lzk

Q_DECLARE_METATYPE(Lzk::DeviceData)
