#include "binarymapperbase.h"

#include "dspblockcodecs.h"

namespace Lzk {

BinaryMapperBase::BinaryMapperBase(const PresetDescription *description)
    : m_description(description)
{}

BinaryMapperBase::~BinaryMapperBase() = default;

void BinaryMapperBase::readLimiter(TreeItem &item, const tLimiter &record) const
{
    Bin::readLimiter(item, record);
}

} // namespace Lzk
