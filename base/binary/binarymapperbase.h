#pragma once

namespace Lzk {

class PresetDescription;
class TreeItem;
struct tLimiter;

// Second base of every family mapper: the preset description it maps, and shared readers.
class BinaryMapperBase
{
public:
    explicit BinaryMapperBase(const PresetDescription *description);
    virtual ~BinaryMapperBase();

    const PresetDescription *presetDescription() const { return m_description; }

    // Leaves the item as it is when the record is not marked valid.
    void readLimiter(TreeItem &item, const tLimiter &record) const;

private:
    const PresetDescription *m_description; // owned by the device configuration repository
};

} // namespace Lzk
