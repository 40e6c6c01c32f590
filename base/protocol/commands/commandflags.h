#pragma once

#include <QFlags>

namespace Lzk {

// Bits of a preset recall; the device echoes them in its recall notification.
enum class PresetRecallFlag : quint8 {
    Silent = 0x01, // the preset-list syncer does not announce the changed active preset
    Dirty = 0x08,
};
Q_DECLARE_FLAGS(PresetRecallFlags, PresetRecallFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(PresetRecallFlags)

// What an erase-flash command clears; no bit resets the whole device.
enum class EraseFlashFlag : quint8 {
    FactoryPresetLibraries = 0x01,
    LivePreset = 0x02,
    CustomControllers = 0x04,
    UserSettingsOnly = 0x08,
};
Q_DECLARE_FLAGS(EraseFlashFlags, EraseFlashFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(EraseFlashFlags)

// Which list a preset-list read asks for; bit 1 is not used.
enum class PresetListReqFlag : quint8 {
    PresetMapping = 0x01,
    XoverPresetInfoList = 0x04,
    PresetList = 0x08,
    PowerAmpPresetInfoList = 0x10,
    RequestBit5 = 0x20,
    RequestBit6 = 0x40,
};
Q_DECLARE_FLAGS(PresetListReqFlags, PresetListReqFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(PresetListReqFlags)

// Version-2 message types the factories send.
enum class V2MsgType : quint8 {
    LiveCmd = 1,
    DeviceData = 2,
    PresetList = 3,
    ActivePreset = 4,
    ErasePreset = 5,
    Preset = 6,
    EraseFlash = 7,
    LiveMode = 9,
    Monitoring = 10,
    Firmware = 11,
    Bootloader = 12,
    CusConDefinition = 13,
    CusConCommand = 14,
    EraseCusCon = 15,
    CusConValues = 16,
    Identify = 17,
    ChannelTest = 18,
};

} // namespace Lzk
