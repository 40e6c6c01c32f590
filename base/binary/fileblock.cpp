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
    return PointerCorrection{imageStart, imageSize, loadRecord<tFile>(imageStart).baseAddress};
}

} // namespace

FileBlock::FileBlock(char *imageStart, qsizetype imageSize)
    : StructWrapperBase<tFile>(imageStart, headerCorrection(imageStart, imageSize))
{}

void FileBlock::init(const AbstractAddressSchemer &schemer)
{
    update([&](tFile &r) {
        r.baseAddress = 0;
        r.size = schemer.size() - quint32(tFile::byteSize);
        r.fileVersion = 1;
        r.nameBlock = schemer.posNameBlock();
        r.groupBlock = schemer.posGroupBlock();
        r.deviceBlock = schemer.posDeviceBlock();
        r.reservedCount = schemer.reservedCount();
        r.nBiquadsInput = schemer.nBiquadsInput();
        r.nBiquadsOutput = schemer.nBiquadsOutput();
        r.nLimiterInput = schemer.nLimiterInput();
        r.nLimiterOutput = schemer.nLimiterOutput();
        r.nInputs = schemer.nInputs();
        r.nOutputs = schemer.nOutputs();
        r.nUnits = schemer.nUnits();
        r.nHardwareoutputs = schemer.nHardwareoutputs();
    });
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
