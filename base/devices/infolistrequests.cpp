#include "infolistrequests.h"

#include "device.h"

#include <base/binary/binaryerrors.h>
#include <base/core/logging.h>
#include <base/core/recordcodec.h>
#include <base/protocol/commands/abstractdevicecommandfactory.h>

namespace Lzk {

namespace {

constexpr int xoverRequestFlags = 68;
constexpr int powerAmpRequestFlags = 16;
constexpr int headSize = 4;
constexpr quint8 flagBrandMapA = 0x20;
constexpr quint8 flagBrandMapB = 0x40;
constexpr quint8 brandMapTag = 1;
constexpr qsizetype brandIdSize = 10;
constexpr qsizetype brandNameSize = 32;

// Latin-1 up to the first zero, or the whole field.
QString latin1Field(QByteArrayView field)
{
    const qsizetype zero = field.indexOf('\0');
    return QString::fromLatin1(zero < 0 ? field : field.first(zero));
}

QString deviceLabel(const Device *device)
{
    return device ? device->technicalName() : QStringLiteral("(gone device)");
}

} // namespace

RetrieveXoverPresetInfoListRequest::RetrieveXoverPresetInfoListRequest(Device *device)
    : DeviceRequest(device)
{}

QList<DeviceCommand>
RetrieveXoverPresetInfoListRequest::buildCommands(const AbstractDeviceCommandFactory *factory) const
{
    return factory->retrievePresetListCmds(PresetListReqFlags::fromInt(xoverRequestFlags));
}

void RetrieveXoverPresetInfoListRequest::processResponse(const AbstractHeaderPtr &,
                                                         const QByteArray &blockData)
{
    if (m_presetInfoList.nPresets() > 0) {
        qCWarning(lcDevice) << "Received extra response for RetrieveXoverPresetInfoListRequest";
        return;
    }
    if (blockData.size() < headSize) {
        fail(ErrorProcessing);
        return;
    }
    RecordReader reader(blockData);
    const auto flags = reader.get<quint8>();
    reader.skip(headSize - 1);
    if (!validateFlags(flags, {5, 6}))
        return;

    BrandMap brands;
    if ((flags & flagBrandMapA) && (flags & flagBrandMapB)) {
        if (reader.remaining() < 2)
            throw SplitOffParseFailed(2, int(reader.remaining()));
        const auto tag = reader.get<quint8>();
        const auto nBrands = reader.get<quint8>();
        if (tag != brandMapTag) {
            qCWarning(lcDevice) << "Invalid brand map header tag:" << tag;
            fail(ErrorProcessing);
            return;
        }
        for (int i = 0; i < nBrands; ++i) {
            if (reader.remaining() < brandIdSize + brandNameSize)
                throw SplitOffParseFailed(int(brandIdSize + brandNameSize),
                                          int(reader.remaining()));
            const QString brandId = latin1Field(reader.bytes(brandIdSize));
            brands.insert(ZsdId::IdType(brandId), latin1Field(reader.bytes(brandNameSize)));
        }
    }

    try {
        m_presetInfoList = XoverPresetInfoList(blockData.sliced(reader.position()), brands);
    } catch (const Exception &e) {
        qCWarning(lcDevice).noquote() << "Receviced broken XoverPresetInfoList from"
                                      << deviceLabel(device()) << ":" << e.message();
        fail(ErrorProcessing);
        return;
    }
    m_brandMap = brands;
    finish();
}

RetrievePowerAmpPresetInfoListRequest::RetrievePowerAmpPresetInfoListRequest(Device *device)
    : DeviceRequest(device)
{}

QList<DeviceCommand> RetrievePowerAmpPresetInfoListRequest::buildCommands(
    const AbstractDeviceCommandFactory *factory) const
{
    return factory->retrievePresetListCmds(PresetListReqFlags::fromInt(powerAmpRequestFlags));
}

void RetrievePowerAmpPresetInfoListRequest::processResponse(const AbstractHeaderPtr &,
                                                            const QByteArray &blockData)
{
    if (m_presetInfoList.nAmps() > 0) {
        qCWarning(lcDevice) << "Received extra response for RetrievePowerAmpPresetInfoListRequest";
        return;
    }
    if (blockData.size() < headSize) {
        fail(ErrorProcessing);
        return;
    }
    if (!validateFlags(quint8(blockData.at(0)), {}))
        return;
    try {
        m_presetInfoList = PowerAmpPresetInfoList(blockData.sliced(headSize));
    } catch (const Exception &e) {
        qCWarning(lcDevice).noquote() << "Received broken PowerAmpPresetInfoList from"
                                      << deviceLabel(device()) << ":" << e.message();
        fail(ErrorProcessing);
        return;
    }
    finish();
}

} // namespace Lzk
