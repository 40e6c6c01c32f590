#include "presetinfolist.h"

#include <QDebug>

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

int PresetInfoList::position(const Index &index) const
{
    const QList<UniversalPresetInfo> &entries = data();
    for (int row = 0; row < entries.size(); ++row) {
        if (entries.at(row).idx == index)
            return row;
    }
    return -1;
}

QDebug operator<<(QDebug debug, const PresetInfoList::Index &index)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "PIL::Index(" << int(index.idx) << ", up=" << index.up
                    << ", bank=" << int(index.bank) << ")";
    return debug;
}

} // namespace Lzk
