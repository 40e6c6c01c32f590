#include "presetinfolist.h"

#include <algorithm>

namespace Lzk {

void PresetInfoList::addComponentInternal(const QList<UniversalPresetInfo> &entries,
                                          int headerValue)
{
    m_components.append(entries);
    m_headerValue = m_headerValue < 0 ? headerValue : std::min(m_headerValue, headerValue);
}

const QList<PresetInfoList::UniversalPresetInfo> &PresetInfoList::data() const
{
    static const QList<UniversalPresetInfo> none;
    return m_components.isEmpty() ? none : m_components.first();
}

} // namespace Lzk
