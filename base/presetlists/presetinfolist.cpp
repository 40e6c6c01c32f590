#include "presetinfolist.h"

#include <base/core/recordcodec.h>

#include <QDebug>

#include <algorithm>

namespace Lzk {

static_assert(describedSize<tPresetInfo>() == tPresetInfo::byteSize);
static_assert(describedSize<tPresetInfo2>() == tPresetInfo2::byteSize);

namespace {

QString nameFromField(const std::array<quint8, tPresetInfo::nameSize> &field)
{
    const auto *chars = reinterpret_cast<const char *>(field.data());
    qsizetype length = 0;
    while (length < qsizetype(field.size()) && chars[length] != '\0')
        ++length;
    return QString::fromLatin1(chars, length);
}

std::array<quint8, tPresetInfo::nameSize> nameField(const QString &name)
{
    std::array<quint8, tPresetInfo::nameSize> field{};
    const QByteArray latin1 = name.toLatin1(); // outside Latin-1 becomes "?"
    for (qsizetype i = 0; i < qsizetype(field.size()) && i < latin1.size(); ++i) {
        if (latin1.at(i) == '\0')
            break;
        field[size_t(i)] = quint8(latin1.at(i));
    }
    return field;
}

} // namespace

PresetInfoList::UniversalPresetInfo
PresetInfoList::UniversalPresetInfo::fromTPresetInfo(const tPresetInfo &record)
{
    UniversalPresetInfo info;
    info.idx = {record.idx, bool(record.flags & 0x01), 0};
    info.baseIdx = {record.baseIdx, false, 0};
    info.name = nameFromField(record.name);
    return info;
}

PresetInfoList::UniversalPresetInfo
PresetInfoList::UniversalPresetInfo::fromTPresetInfo2(const tPresetInfo2 &record)
{
    UniversalPresetInfo info;
    info.idx = {record.idx, bool(record.flags & 0x01), record.bank};
    info.baseIdx = {record.baseIdx, false, record.baseBank};
    info.name = nameFromField(record.name);
    info.compatState = (record.flags & 0x04)   ? Incompatible
                       : (record.flags & 0x02) ? Compatible
                                               : NotReported;
    info.dataSize = qint32(record.dataSize);
    return info;
}

void PresetInfoList::addComponent(const tPresetInfo *records,
                                  int count,
                                  int headerValue,
                                  bool ignoreFlags)
{
    QList<UniversalPresetInfo> entries;
    for (int i = 0; i < count; ++i) {
        UniversalPresetInfo info = UniversalPresetInfo::fromTPresetInfo(records[i]);
        if (ignoreFlags) {
            info.idx.up = false;
            info.baseIdx = {};
        }
        entries.append(info);
    }
    addComponentInternal(entries, headerValue);
}

void PresetInfoList::addComponent2(const tPresetInfo2 *records, int count, int headerValue)
{
    QList<UniversalPresetInfo> entries;
    for (int i = 0; i < count; ++i)
        entries.append(UniversalPresetInfo::fromTPresetInfo2(records[i]));
    addComponentInternal(entries, headerValue);
}

QByteArray PresetInfoList::toBinary() const
{
    QByteArray out;
    RecordWriter writer(out);
    for (const UniversalPresetInfo &info : data()) {
        if (info.idx.bank != 0 || info.baseIdx.bank != 0)
            continue;
        tPresetInfo record;
        record.idx = info.idx.idx;
        record.flags = info.idx.up ? 1 : 0;
        record.baseIdx = info.baseIdx.idx;
        record.name = nameField(info.name);
        writer(record);
    }
    return out;
}

QByteArray PresetInfoList::toBinary2() const
{
    QByteArray out;
    RecordWriter writer(out);
    for (const UniversalPresetInfo &info : data()) {
        tPresetInfo2 record;
        record.flags = quint8((info.idx.up ? 1 : 0) | (info.compatState == Compatible ? 2 : 0)
                              | (info.compatState == Incompatible ? 4 : 0));
        record.bank = info.idx.bank;
        record.idx = info.idx.idx;
        record.baseBank = info.baseIdx.bank;
        record.baseIdx = info.baseIdx.idx;
        record.dataSize = quint32(info.dataSize);
        record.name = nameField(info.name);
        writer(record);
    }
    return out;
}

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
