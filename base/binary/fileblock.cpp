#include "fileblock.h"

#include "abstractaddressschemer.h"
#include "binaryerrors.h"

#include <algorithm>

namespace Lzk {

namespace {

PointerCorrection headerCorrection(char *imageStart, qsizetype imageSize)
{
    if (imageSize < tFile::byteSize)
        throw TreeImportFailure(QStringLiteral("Filesize too small (%1, expected >%2)")
                                    .arg(imageSize)
                                    .arg(tFile::byteSize));
    return PointerCorrection{imageStart, imageSize, loadLe<quint32>(imageStart)};
}

} // namespace

FileBlock::FileBlock(char *imageStart, qsizetype imageSize)
    : StructWrapperBase<tFile>(imageStart, headerCorrection(imageStart, imageSize))
{}

void FileBlock::init(const AbstractAddressSchemer &schemer)
{
    setField<quint32>(tFile::offBaseAddress, 0);
    setField<quint32>(tFile::offSize, schemer.size() - quint32(tFile::byteSize));
    setField<quint32>(tFile::offFileVersion, 1);
    setField<quint32>(tFile::offNameBlock, schemer.posNameBlock());
    setField<quint32>(tFile::offGroupBlock, schemer.posGroupBlock());
    setField<quint32>(tFile::offDeviceBlock, schemer.posDeviceBlock());
    setField<quint16>(tFile::offReservedCount, schemer.reservedCount());
    setField<quint8>(tFile::offNBiquadsInput, schemer.nBiquadsInput());
    setField<quint8>(tFile::offNBiquadsOutput, schemer.nBiquadsOutput());
    setField<quint8>(tFile::offNLimiterInput, schemer.nLimiterInput());
    setField<quint8>(tFile::offNLimiterOutput, schemer.nLimiterOutput());
    setField<quint8>(tFile::offNInputs, schemer.nInputs());
    setField<quint8>(tFile::offNOutputs, schemer.nOutputs());
    setField<quint8>(tFile::offNUnits, schemer.nUnits());
    setField<quint8>(tFile::offNHardwareoutputs, schemer.nHardwareoutputs());
}

bool FileBlock::isInRange(const char *p, int n) const
{
    const qint64 offset = pointerCorrection().offsetOfPointer(p);
    return offset >= tFile::byteSize && offset < n;
}

void FileBlock::validatePointers(int n) const
{
    const PointerCorrection &c = pointerCorrection();
    const qint64 limit = std::min<qint64>(n, c.imageSize);
    for (const quint32 position :
         {deviceBlockPosition(), nameBlockPosition(), groupBlockPosition()}) {
        const qint64 offset = c.offsetOf(position, 0, 1, 1);
        if (offset < tFile::byteSize || offset >= limit)
            throw TreeImportFailure(QStringLiteral("Found erroneous pointers in struct tFile."));
    }
}

} // namespace Lzk
