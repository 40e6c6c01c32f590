#include "tdevparheader.h"

#include <base/core/recordcodec.h>

namespace Lzk {

namespace {

tDevParHeader withAddress(tDevParHeader header, std::array<quint8, 4> address, quint16 value = 0)
{
    header.address = address;
    header.value = value;
    return header;
}

} // namespace

tDevParHeader::tDevParHeader(V1Param type, bool blockTransfer, bool request)
    : type(type)
    , status(quint16((request ? requestBit : 0) | (blockTransfer ? blockTransferBit : 0)))
    , address{0xFF, 0xFF, 0xFF, 0xFF}
    , seqNumber(sequence.fetch_add(1))
{}

tDevParHeader tDevParHeader::createPing()
{
    return tDevParHeader(V1Param::Ping, false, false);
}

tDevParHeader tDevParHeader::createUpdateFirmwareHeader()
{
    tDevParHeader header(V1Param::Ping, false, false);
    header.value = 0xCC55;
    return header;
}

tDevParHeader tDevParHeader::createRetrievePresetHeader(char preset)
{
    return withAddress(tDevParHeader(V1Param::Preset, true, true),
                       {0x00, 0xFF, 0xFF, quint8(preset)});
}

tDevParHeader tDevParHeader::createSendPresetHeader(char preset, quint16 size)
{
    return withAddress(
        tDevParHeader(V1Param::Preset, true, false), {0x00, 0xFF, 0xFF, quint8(preset)}, size);
}

tDevParHeader tDevParHeader::createSendDeviceDataHeader()
{
    tDevParHeader header(V1Param::DeviceData, true, false);
    header.value = 68; // one device-data record
    return header;
}

tDevParHeader tDevParHeader::createRetrieveDeviceDataHeader()
{
    return tDevParHeader(V1Param::DeviceData, true, true);
}

tDevParHeader tDevParHeader::createReorderPresetsHeader()
{
    return withAddress(tDevParHeader(V1Param::PresetOrder, true, false), {0x01, 0xFF, 0xFF, 0xFF});
}

tDevParHeader tDevParHeader::createRecallPresetHeader(char preset, bool flag)
{
    return withAddress(tDevParHeader(V1Param::RecallPreset, false, false),
                       {0xFF, 0xFF, 0xFF, quint8(preset)},
                       flag ? 1 : 0);
}

tDevParHeader tDevParHeader::createEraseFlashHeader()
{
    return tDevParHeader(V1Param::EraseFlash, false, false);
}

tDevParHeader tDevParHeader::createErasePresetHeader(char preset)
{
    return withAddress(tDevParHeader(V1Param::ErasePreset, false, false),
                       {0xFF, 0xFF, 0xFF, quint8(preset)});
}

tDevParHeader tDevParHeader::createLiveModeHeader(quint16 value, quint8 arg)
{
    return withAddress(
        tDevParHeader(V1Param::LiveMode, false, false), {arg, 0x00, 0x00, 0x00}, value);
}

QByteArray tDevParHeader::toByteArray() const
{
    return recordBytes(*this);
}

} // namespace Lzk
