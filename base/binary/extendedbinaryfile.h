#pragma once

#include "genericbinaryfile.h"

namespace Lzk {

// The image of one family: its schemer lays it out, its device view is the root of its
// blocks. Adds no data to the generic image.
template <typename SchemerT, typename DeviceBlockT>
class ExtendedBinaryFile : public GenericBinaryFile
{
public:
    using Schemer = SchemerT;
    using DeviceBlock = DeviceBlockT;

    // A zero-filled image of the schemer's size with header and block positions written.
    explicit ExtendedBinaryFile(const Schemer &schemer)
        : GenericBinaryFile(qsizetype(schemer.size()))
    {
        fileBlock().init(schemer);
        deviceBlock().init(schemer);
    }

    // An existing image, to read or patch.
    explicit ExtendedBinaryFile(const QByteArray &bytes)
        : GenericBinaryFile(bytes)
    {}

    // Throws TreeImportFailure when the header or the whole device record is not in the image.
    DeviceBlock deviceBlock() const
    {
        const FileBlock header = fileBlock();
        return DeviceBlock(header.deviceBlockPointer(), header.pointerCorrection());
    }
};

} // namespace Lzk
