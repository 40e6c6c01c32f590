#pragma once

#include "structwrapperbase.h"

#include <base/device/deviceids.h>

#include <array>

namespace Lzk {

class AbstractAddressSchemer;

// The 60-byte header at the start of every image.
struct tFile
{
    static constexpr qsizetype byteSize = 60;
    static constexpr quint16 FileValidFlag = 0x8000;
    static constexpr quint16 BiquadsCalculatedFlag = 0x4000;

    quint32 baseAddress = 0;
    quint32 size = 0; // bytes after the header
    quint32 fileVersion = 0;
    quint32 firmwareVersion = 0;
    quint32 nameBlock = 0;
    quint32 groupBlock = 0;
    quint32 deviceBlock = 0;
    qint32 presetTypeId = 0;
    std::array<quint8, 12> reserved1{}; // kept as found
    quint16 partialCrc = 0;
    quint8 reserved2 = 0;
    quint8 basePresetIdx = 0;
    quint16 reservedCount = 0;
    quint16 flags = 0;
    quint8 nBiquadsInput = 0;
    quint8 nBiquadsOutput = 0;
    quint8 nLimiterInput = 0;
    quint8 nLimiterOutput = 0;
    quint8 nInputs = 0;
    quint8 nOutputs = 0;
    quint8 nUnits = 0;
    quint8 nHardwareoutputs = 0;

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.baseAddress,
           r.size,
           r.fileVersion,
           r.firmwareVersion,
           r.nameBlock,
           r.groupBlock,
           r.deviceBlock,
           r.presetTypeId,
           r.reserved1,
           r.partialCrc,
           r.reserved2,
           r.basePresetIdx,
           r.reservedCount,
           r.flags,
           r.nBiquadsInput,
           r.nBiquadsOutput,
           r.nLimiterInput,
           r.nLimiterOutput,
           r.nInputs,
           r.nOutputs,
           r.nUnits,
           r.nHardwareoutputs);
    }
    friend bool operator==(const tFile &, const tFile &) = default;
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

    quint32 baseAddress() const { return value().baseAddress; }
    quint32 size() const { return value().size; }
    quint32 fileVersion() const { return value().fileVersion; }
    void setFileVersion(quint32 version) { setField(&tFile::fileVersion, version); }
    quint32 firmwareVersion() const { return value().firmwareVersion; }
    quint32 nameBlockPosition() const { return value().nameBlock; }
    quint32 groupBlockPosition() const { return value().groupBlock; }
    quint32 deviceBlockPosition() const { return value().deviceBlock; }
    PresetTypeId presetTypeId() const { return PresetTypeId(value().presetTypeId); }
    void setPresetTypeId(PresetTypeId id) { setField(&tFile::presetTypeId, toInt(id)); }
    quint16 partialCrc() const { return value().partialCrc; }
    void setPartialCrc(quint16 crc) { setField(&tFile::partialCrc, crc); }
    quint8 basePresetIdx() const { return value().basePresetIdx; }
    void setBasePresetIdx(quint8 index) { setField(&tFile::basePresetIdx, index); }
    quint16 reservedCount() const { return value().reservedCount; }
    quint16 flags() const { return value().flags; }
    void setFlags(quint16 flags) { setField(&tFile::flags, flags); }
    // Every family mapper marks a finished image valid as its last step.
    void setFileValid() { setFlags(flags() | tFile::FileValidFlag); }
    quint8 nBiquadsInput() const { return value().nBiquadsInput; }
    quint8 nBiquadsOutput() const { return value().nBiquadsOutput; }
    quint8 nLimiterInput() const { return value().nLimiterInput; }
    quint8 nLimiterOutput() const { return value().nLimiterOutput; }
    quint8 nInputs() const { return value().nInputs; }
    quint8 nOutputs() const { return value().nOutputs; }
    quint8 nUnits() const { return value().nUnits; }
    void setNUnits(quint8 n) { setField(&tFile::nUnits, n); }
    quint8 nHardwareoutputs() const { return value().nHardwareoutputs; }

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
