#pragma once

#include "structwrapperbase.h"

#include <base/device/deviceids.h>

namespace Lzk {

class AbstractAddressSchemer;

// The 60-byte header at the start of every image.
struct tFile
{
    static constexpr qsizetype byteSize = 60;

    static constexpr int offBaseAddress = 0;
    static constexpr int offSize = 4;
    static constexpr int offFileVersion = 8;
    static constexpr int offFirmwareVersion = 12;
    static constexpr int offNameBlock = 16;
    static constexpr int offGroupBlock = 20;
    static constexpr int offDeviceBlock = 24;
    static constexpr int offPresetTypeId = 28;
    static constexpr int offPartialCrc = 44;
    static constexpr int offBasePresetIdx = 47;
    static constexpr int offReservedCount = 48;
    static constexpr int offFlags = 50;
    static constexpr int offNBiquadsInput = 52;
    static constexpr int offNBiquadsOutput = 53;
    static constexpr int offNLimiterInput = 54;
    static constexpr int offNLimiterOutput = 55;
    static constexpr int offNInputs = 56;
    static constexpr int offNOutputs = 57;
    static constexpr int offNUnits = 58;
    static constexpr int offNHardwareoutputs = 59;

    static constexpr quint16 FileValidFlag = 0x8000;
    static constexpr quint16 BiquadsCalculatedFlag = 0x4000;
};

// One entry of the group block; no family writes or reads one.
struct tGroupItem
{
    static constexpr qsizetype byteSize = 8;
};

// The view of the header; made over the image start, with the base address at offset 0.
class FileBlock : public StructWrapperBase<tFile>
{
public:
    // Throws TreeImportFailure when the image is shorter than the header.
    FileBlock(char *imageStart, qsizetype imageSize);

    void init(const AbstractAddressSchemer &schemer);

    quint32 baseAddress() const { return field<quint32>(tFile::offBaseAddress); }
    quint32 size() const { return field<quint32>(tFile::offSize); }
    quint32 fileVersion() const { return field<quint32>(tFile::offFileVersion); }
    void setFileVersion(quint32 version) { setField(tFile::offFileVersion, version); }
    quint32 firmwareVersion() const { return field<quint32>(tFile::offFirmwareVersion); }
    quint32 nameBlockPosition() const { return field<quint32>(tFile::offNameBlock); }
    quint32 groupBlockPosition() const { return field<quint32>(tFile::offGroupBlock); }
    quint32 deviceBlockPosition() const { return field<quint32>(tFile::offDeviceBlock); }
    PresetTypeId presetTypeId() const
    {
        return PresetTypeId(field<qint32>(tFile::offPresetTypeId));
    }
    void setPresetTypeId(PresetTypeId id) { setField<qint32>(tFile::offPresetTypeId, toInt(id)); }
    quint16 partialCrc() const { return field<quint16>(tFile::offPartialCrc); }
    void setPartialCrc(quint16 crc) { setField(tFile::offPartialCrc, crc); }
    quint8 basePresetIdx() const { return field<quint8>(tFile::offBasePresetIdx); }
    void setBasePresetIdx(quint8 index) { setField(tFile::offBasePresetIdx, index); }
    quint16 reservedCount() const { return field<quint16>(tFile::offReservedCount); }
    quint16 flags() const { return field<quint16>(tFile::offFlags); }
    void setFlags(quint16 flags) { setField(tFile::offFlags, flags); }
    // Every family mapper marks a finished image valid as its last step.
    void setFileValid() { setFlags(flags() | tFile::FileValidFlag); }
    quint8 nBiquadsInput() const { return field<quint8>(tFile::offNBiquadsInput); }
    quint8 nBiquadsOutput() const { return field<quint8>(tFile::offNBiquadsOutput); }
    quint8 nLimiterInput() const { return field<quint8>(tFile::offNLimiterInput); }
    quint8 nLimiterOutput() const { return field<quint8>(tFile::offNLimiterOutput); }
    quint8 nInputs() const { return field<quint8>(tFile::offNInputs); }
    quint8 nOutputs() const { return field<quint8>(tFile::offNOutputs); }
    quint8 nUnits() const { return field<quint8>(tFile::offNUnits); }
    void setNUnits(quint8 n) { setField(tFile::offNUnits, n); }
    quint8 nHardwareoutputs() const { return field<quint8>(tFile::offNHardwareoutputs); }

    // The device record's first byte; the family's view checks the rest of the record.
    char *deviceBlockPointer() const { return pointer<char>(deviceBlockPosition(), 0); }
    char *groupBlock() const { return pointer<tGroupItem>(groupBlockPosition(), 0); }
    quint32 zeroBasedAddress(quint32 address) const { return address - baseAddress(); }
    // Whether p lies after the header and before header start + n.
    bool isInRange(const char *p, int n) const;
    // Throws TreeImportFailure unless the device, name and group positions all lie after the
    // header and before header start + n (a zero group position fails).
    void validatePointers(int n) const;
};

} // namespace Lzk
