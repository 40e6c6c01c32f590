#include "devicenotificationprocuniversal.h"

#include "extensionreplacers.h"

#include <base/core/exception.h>
#include <base/core/littleendian.h>
#include <base/core/logging.h>
#include <base/device/devicedata.h>
#include <base/device/devicedataextension.h>
#include <base/device/modelinfo.h>
#include <domain/capabilities/deviceconfighelper.h>

#include <optional>

namespace Lzl {

using Lzk::DeviceData;
using Lzk::DeviceDataExtension;
using Lzk::ExtensionRecordType;

namespace {

constexpr quint8 onlyExtensionBit = 0x01;
constexpr quint8 unknownFlagBits = 0x7E; // bit 7 is ignored
constexpr int passwordFlag = 1;
constexpr int lockingFlag = 2;

QString bitsText(quint32 value)
{
    return QStringLiteral("0b%1").arg(value, 0, 2);
}

QString hexText(quint32 value)
{
    return QStringLiteral("0x%1").arg(value, 0, 16);
}

// The last complete record of a type in its known size. A record shorter than that is
// skipped: its length byte would break the walk of the cached extension. A longer one is cut
// to the known part and carries the known length for the same reason.
std::optional<QByteArray> knownRecord(const QByteArray &block, ExtensionRecordType type)
{
    const qsizetype size = Lzk::extensionRecordLength(type);
    std::optional<QByteArray> image = DeviceDataExtension::readRecord(block, quint8(type), size);
    if (!image)
        return std::nullopt;
    const quint8 length = quint8(image->at(1));
    if (length < size) {
        qCDebug(lcDevice) << "Skipping short extension record of type" << int(type) << "length"
                          << length;
        return std::nullopt;
    }
    (*image)[1] = char(size);
    return image;
}

} // namespace

bool DeviceNotificationProcUniversal::applyDeviceDataNotification(
    const QByteArray &message, DeviceData &data, DeviceDataExtension &extension) const
{
    if (!DeviceConfigHelper::hasSaneDeviceDataNotification(data)) {
        qCDebug(lcDevice).noquote() << "Ignoring Lzk::DeviceData notification from dti"
                                    << "dti" << hexText(quint32(data.typeId()))
                                    << "FW version:" << data.firmwareVersion().toString();
        return false;
    }
    const quint8 flags = message.isEmpty() ? 0 : quint8(message.at(0));
    if (flags & unknownFlagBits) {
        qCDebug(lcDevice).noquote()
            << "Skipping device data notification due to unknown crt flags:" << bitsText(flags);
        return false;
    }
    QByteArray extensionBytes;
    if (flags & onlyExtensionBit) {
        extensionBytes = message.mid(headSize);
    } else {
        // Without bit 0 a whole record must follow; a shorter one is refused unread.
        if (message.size() < headSize + Lzk::tDeviceData::byteSize) {
            qCWarning(lcDevice) << "Device data notification too short:" << message.size();
            return false;
        }
        const auto record = Lzk::tDeviceData::fromBytes(
            QByteArrayView(message).sliced(headSize, Lzk::tDeviceData::byteSize));
        if (!record)
            return false;
        qCDebug(lcDevice) << "Setting device data.";
        data = DeviceData(*record);
        extensionBytes = message.mid(headSize + Lzk::tDeviceData::byteSize);
    }
    try {
        applyExtension(DeviceDataExtension({extensionBytes}), data, extension);
    } catch (const Lzk::ExtensionReplaceFailed &e) {
        qCWarning(lcDevice).noquote()
            << e.message() + QStringLiteral(" - Message may have been partially applied!");
    }
    return true;
}

void DeviceNotificationProcUniversal::applyExtension(const DeviceDataExtension &received,
                                                     DeviceData &data,
                                                     DeviceDataExtension &extension) const
{
    const QByteArray block = received.blocks().value(0);
    if (const auto input = knownRecord(block, ExtensionRecordType::InputSelect)) {
        qCDebug(lcDevice) << "Setting input to" << quint8(input->at(2));
        replaceExtensionInputItem(extension, *input, 0);
    }
    if (const auto gain = knownRecord(block, ExtensionRecordType::MasterGain)) {
        qCDebug(lcDevice).noquote()
            << "Setting master gain to" << Lzk::loadLe<qint16>(gain->constData() + 2)
            << ", status:" << hexText(Lzk::loadLe<quint16>(gain->constData() + 4));
        replaceExtensionMasterGainItem(extension, *gain, 0);
    }
    if (const auto model = knownRecord(block, ExtensionRecordType::ModelInfo)) {
        qCDebug(lcDevice) << "Setting modelName:" << Lzk::modelNameFromRecord(*model)
                          << "modelId:" << Lzk::loadLe<quint16>(model->constData() + 26);
        DeviceDataExtension::replaceModelInfo(extension, *model, 0);
    }
    if (const auto identity = knownRecord(block, ExtensionRecordType::IdentityUpdate)) {
        const char *p = identity->constData();
        Lzk::tDeviceData &record = data.data();
        record.hardwareFeatures = Lzk::loadLe<quint32>(p + 2);
        record.deviceTypeId = Lzk::loadLe<quint16>(p + 6);
        record.serial = Lzk::loadLe<quint16>(p + 8);
        record.vendorId = quint8(p[10]);
        qCDebug(lcDevice).noquote()
            << "Setting vendorId:" << hexText(record.vendorId)
            << "hwFeatures:" << bitsText(record.hardwareFeatures)
            << "deviceTypeId:" << hexText(record.deviceTypeId) << "serial:" << record.serial;
    }
    if (const auto resources = knownRecord(block, ExtensionRecordType::ResourceState))
        DeviceDataExtension::replaceResourceState(extension, *resources, 0);
    if (const auto locking = knownRecord(block, ExtensionRecordType::Locking)) {
        const quint8 flags = quint8(locking->at(2));
        if (flags & 0x01)
            data.setGenericFlag(passwordFlag, flags & 0x04);
        if (flags & 0x02)
            data.setGenericFlag(lockingFlag, flags & 0x08);
        qCDebug(lcDevice).noquote() << "Setting PW/locking state. flags:" << bitsText(flags);
    }
}

} // namespace Lzl
