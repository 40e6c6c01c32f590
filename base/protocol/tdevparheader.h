#pragma once

#include <QByteArray>

#include <array>
#include <atomic>

namespace Lzk {

// The parameter a version-1 command addresses.
enum class V1Param : quint16 {
    Ping = 0, // also the firmware update, told apart by its value
    Preset = 1,
    DeviceData = 45,
    PresetOrder = 46,
    RecallPreset = 47,
    EraseFlash = 49,
    ErasePreset = 50,
    LiveMode = 52,
};

// The 12-byte version-1 command record.
struct tDevParHeader
{
    static constexpr qsizetype byteSize = 12;
    static constexpr quint16 requestBit = 0x0001;
    static constexpr quint16 blockTransferBit = 0x0004;

    // One counter for the whole process; every record built for sending takes the next number.
    static inline std::atomic<quint16> sequence{0};

    // An all-zero record to read into; takes no sequence number.
    constexpr tDevParHeader() = default;
    tDevParHeader(V1Param type, bool blockTransfer, bool request);

    static tDevParHeader createPing();
    static tDevParHeader createUpdateFirmwareHeader();
    static tDevParHeader createRetrievePresetHeader(char preset);
    static tDevParHeader createSendPresetHeader(char preset, quint16 size);
    static tDevParHeader createSendDeviceDataHeader();
    static tDevParHeader createRetrieveDeviceDataHeader();
    static tDevParHeader createReorderPresetsHeader();
    static tDevParHeader createRecallPresetHeader(char preset, bool flag);
    static tDevParHeader createEraseFlashHeader();
    static tDevParHeader createErasePresetHeader(char preset);
    static tDevParHeader createLiveModeHeader(quint16 value, quint8 arg);

    QByteArray toByteArray() const;
    bool isRequest() const { return status & requestBit; }
    bool isBlockTransfer() const { return status & blockTransferBit; }

    V1Param type = V1Param::Ping;
    quint16 status = 0;
    std::array<quint8, 4> address{};
    quint16 value = 0;
    quint16 seqNumber = 0;

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.type, r.status, r.address, r.value, r.seqNumber);
    }
};

} // namespace Lzk
