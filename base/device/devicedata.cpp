#include "devicedata.h"

#include <base/core/exception.h>
#include <base/core/logging.h>

#include <algorithm>
#include <cstring>

namespace Lzk {

bool DeviceDataConsistencyState::isFlagConsistent(int bit) const
{
    const unsigned b = static_cast<unsigned>(bit) % 32U;
    return b >= 16 || (inconsistentGenericFlags & (1U << b)) == 0;
}

DeviceData::DeviceData(const tDeviceData &record)
    : m_records{record}
{}

DeviceData::DeviceData(QList<tDeviceData> records)
    : m_records(std::move(records))
{}

std::optional<DeviceData> DeviceData::fromBytes(QByteArrayView bytes)
{
    if (bytes.isEmpty() || bytes.size() % tDeviceData::size != 0)
        return std::nullopt;
    QList<tDeviceData> records;
    records.reserve(bytes.size() / tDeviceData::size);
    for (qsizetype pos = 0; pos < bytes.size(); pos += tDeviceData::size)
        records.append(*tDeviceData::fromBytes(bytes.sliced(pos, tDeviceData::size)));
    return DeviceData(std::move(records));
}

QByteArray DeviceData::toBytes() const
{
    QByteArray bytes(m_records.size() * tDeviceData::size, '\0');
    char *out = bytes.data();
    for (const tDeviceData &record : m_records) {
        record.writeTo(out);
        out += tDeviceData::size;
    }
    return bytes;
}

tDeviceData &DeviceData::data()
{
    if (m_records.isEmpty()) {
        thread_local tDeviceData scratch;
        scratch = tDeviceData{};
        return scratch;
    }
    return m_records.first();
}

DeviceData DeviceData::componentData(qsizetype index) const
{
    if (index < 0 || index >= m_records.size())
        return {};
    return DeviceData(m_records.at(index));
}

const tDeviceData &DeviceData::first() const
{
    static const tDeviceData none;
    return m_records.isEmpty() ? none : m_records.first();
}

tDeviceData *DeviceData::firstForWrite()
{
    return m_records.isEmpty() ? nullptr : &m_records.first();
}

FirmwareVersionNumber DeviceData::firmwareVersion() const
{
    return FirmwareVersionNumber::fromUint32(first().firmwareVersion);
}

void DeviceData::setSerial(quint16 serial)
{
    if (tDeviceData *r = firstForWrite())
        r->serial = serial;
}

namespace {

quint32 ipv4Of(const QHostAddress &address)
{
    bool ok = false;
    const quint32 value = address.toIPv4Address(&ok);
    return ok ? value : 0;
}

} // namespace

void DeviceData::setIp(const QHostAddress &address)
{
    if (tDeviceData *r = firstForWrite())
        r->ip = ipv4Of(address);
}

void DeviceData::setGateway(const QHostAddress &address)
{
    if (tDeviceData *r = firstForWrite())
        r->gateway = ipv4Of(address);
}

void DeviceData::setSubnetPrefixLength(quint8 length)
{
    if (tDeviceData *r = firstForWrite())
        r->subnetPrefixLength = length;
}

void DeviceData::setVendorId(VendorId id)
{
    if (tDeviceData *r = firstForWrite())
        r->vendorId = static_cast<quint8>(toInt(id));
}

void DeviceData::setStartupPreset(quint8 preset)
{
    if (tDeviceData *r = firstForWrite())
        r->startupPreset = preset;
}

void DeviceData::setFeature(int bit, bool on)
{
    tDeviceData *r = firstForWrite();
    if (!r)
        return;
    const quint32 mask = 1U << (static_cast<unsigned>(bit) % 32U);
    r->hardwareFeatures = on ? (r->hardwareFeatures | mask) : (r->hardwareFeatures & ~mask);
}

void DeviceData::setGenericFlag(int bit, bool on)
{
    tDeviceData *r = firstForWrite();
    const unsigned b = static_cast<unsigned>(bit) % 32U;
    if (!r || b >= 16)
        return;
    const auto mask = static_cast<quint16>(1U << b);
    r->genericFlags = on ? (r->genericFlags | mask) : (r->genericFlags & ~mask);
}

QString DeviceData::name() const
{
    const auto &field = first().name;
    const void *end = std::memchr(field.data(), '\0', field.size());
    const qsizetype length = end ? static_cast<const char *>(end) - field.data()
                                 : static_cast<qsizetype>(field.size());
    return QString::fromLatin1(field.data(), length);
}

void DeviceData::setName(const QString &name)
{
    if (validateName(name) != QValidator::Acceptable)
        throw IllegalDeviceName(name);
    tDeviceData *r = firstForWrite();
    if (!r)
        return;
    const QByteArray latin1 = name.toLatin1();
    r->name.fill('\0');
    // Acceptable names are shorter than the field, so a terminator always remains.
    std::memcpy(r->name.data(), latin1.constData(), static_cast<size_t>(latin1.size()));
}

void DeviceData::setNameIfValid(const QString &name)
{
    if (validateName(name) != QValidator::Acceptable) {
        qCWarning(lcDevice) << "Ignored illegal device name" << name;
        return;
    }
    setName(name);
}

QValidator::State DeviceData::validateName(const QString &name)
{
    return Lzk::validateName(name, nameLimit);
}

DeviceDataConsistencyState DeviceData::consistencyState() const
{
    DeviceDataConsistencyState state;
    if (m_records.size() < 2)
        return state;
    const tDeviceData &ref = m_records.first();
    for (const tDeviceData &r : m_records) {
        if (state.namesConsistent && !deviceNamesEqual(r.name, ref.name))
            state.namesConsistent = false;
        state.inconsistentGenericFlags |= static_cast<quint16>(r.genericFlags ^ ref.genericFlags);
        if (r.startupPreset != ref.startupPreset)
            state.startupPresetConsistent = false;
    }
    return state;
}

bool DeviceData::isConsistent() const
{
    const DeviceDataConsistencyState state = consistencyState();
    return state.namesConsistent && state.inconsistentGenericFlags == 0
           && state.startupPresetConsistent;
}

bool DeviceData::isFirmwareConsistent() const
{
    return std::all_of(m_records.cbegin(), m_records.cend(), [this](const tDeviceData &r) {
        return r.firmwareVersion == m_records.first().firmwareVersion;
    });
}

QValidator::State validateName(const QString &name, int limit)
{
    if (name.isEmpty())
        return QValidator::Intermediate;
    if (name.size() >= limit)
        return QValidator::Invalid;
    if (QString::fromLatin1(name.toLatin1()) != name)
        return QValidator::Invalid;
    return QValidator::Acceptable;
}

} // namespace Lzk
