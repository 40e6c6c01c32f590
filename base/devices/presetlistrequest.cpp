#include "presetlistrequest.h"

#include "device.h"

#include <base/binary/binaryerrors.h>
#include <base/config/deviceconfigrepo.h>
#include <base/core/logging.h>
#include <base/core/recordcodec.h>
#include <base/protocol/commands/abstractdevicecommandfactory.h>

#include <vector>

namespace Lzk {

namespace {

constexpr int requestFlags = 40; // preset list with version information and fallback map

// The records that fill the rest of the reader; a shorter remainder is left unread.
template <typename R> std::vector<R> readRecords(RecordReader &reader)
{
    std::vector<R> records(size_t(reader.remaining() / R::byteSize));
    for (R &record : records)
        reader(record);
    return records;
}

} // namespace

RetrievePresetListRequest::RetrievePresetListRequest(Device *device)
    : DeviceRequest(device)
{}

QList<DeviceCommand>
RetrievePresetListRequest::buildCommands(const AbstractDeviceCommandFactory *factory) const
{
    return factory->retrievePresetListCmds(PresetListReqFlags::fromInt(requestFlags));
}

void RetrievePresetListRequest::processResponse(const AbstractHeaderPtr &header,
                                                const QByteArray &blockData)
{
    const Device *dev = device();
    const bool ignoreFlags
        = !dev || !DeviceConfigRepo::arePresetInfoFlagsSupported(dev->deviceData());
    if (header->protocolVersion() == AbstractHeader::ProtocolVersion::V1) {
        // No head: the whole payload is short records.
        RecordReader reader(blockData);
        const std::vector<tPresetInfo> records = readRecords<tPresetInfo>(reader);
        m_presetInfoList.addComponent(records.data(), int(records.size()), -2, ignoreFlags);
    } else if (!processV2(blockData, ignoreFlags)) {
        return;
    }
    countReply();
}

bool RetrievePresetListRequest::processV2(const QByteArray &payload, bool ignoreFlags)
{
    if (payload.size() < 4) {
        qCWarning(lcDevice) << "PresetListRequest block data size too small" << payload.size();
        fail(ErrorProcessing);
        return false;
    }
    RecordReader reader(payload);
    const auto flags = reader.get<quint8>();
    reader.skip(1);
    const auto componentByte = reader.get<quint8>();
    reader.skip(1);
    const int componentValue = componentByte == 255 ? -1 : componentByte;

    if (!validateFlags(flags, {3, 4, 5, 6}))
        return false;
    const bool fallbackA = flags & flagFallbackA;
    const bool fallbackB = flags & flagFallbackB;
    const bool versionInfo = flags & flagVersionInfo;
    if ((fallbackB && !(fallbackA && versionInfo)) || (fallbackA && !(fallbackB && versionInfo))) {
        qCWarning(lcDevice).noquote()
            << "PresetListRequest: Received an unsupported combination of CRT flags"
            << QStringLiteral("0b%1").arg(flags, 0, 2);
        fail(ErrorProcessing);
        return false;
    }

    if (versionInfo) {
        if (reader.remaining() < 4) {
            qCWarning(lcDevice) << "PresetListRequest: missing announced version info"
                                << reader.remaining();
            fail(ErrorProcessing);
            return false;
        }
        const auto size = reader.get<quint8>();
        const auto version = reader.get<quint8>();
        const auto nFallbacks = reader.get<quint8>();
        reader.skip(1);
        if (size < 4) {
            qCWarning(lcDevice) << "PresetListRequest: unexexpected version info byteSize" << size;
            fail(ErrorProcessing);
            return false;
        }
        m_presetLibVersion = version;
        if (reader.remaining() < size - 4) {
            qCWarning(lcDevice) << "PresetListRequest: missing anounced version info byteSize"
                                << size << ", remaining =" << reader.remaining();
            fail(ErrorProcessing);
            return false;
        }
        reader.skip(size - 4);
        if (fallbackA && fallbackB) {
            for (int i = 0; i < nFallbacks; ++i) {
                if (reader.remaining() < tFallbackMappingAssignment::byteSize)
                    throw SplitOffParseFailed(int(tFallbackMappingAssignment::byteSize),
                                              int(reader.remaining()));
                m_fallbackMap.append(
                    PresetFallbackMapEntry(reader.get<tFallbackMappingAssignment>()));
            }
        }
    }

    if (flags & flagLongRecords) {
        const std::vector<tPresetInfo2> records = readRecords<tPresetInfo2>(reader);
        m_presetInfoList.addComponent2(records.data(), int(records.size()), componentValue);
    } else {
        const std::vector<tPresetInfo> records = readRecords<tPresetInfo>(reader);
        m_presetInfoList.addComponent(
            records.data(), int(records.size()), componentValue, ignoreFlags);
    }
    return true;
}

void RetrievePresetListRequest::countReply()
{
    ++m_receivedReplies;
    if (m_receivedReplies >= nCmdsSent())
        finish();
}

} // namespace Lzk
