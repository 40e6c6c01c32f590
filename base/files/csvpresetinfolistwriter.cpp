#include "csvpresetinfolistwriter.h"

#include <QIODevice>
#include <QTextStream>

namespace Lzk {

namespace {

QString hexByte(quint8 value)
{
    return QStringLiteral("0x%1").arg(value, 2, 16, QLatin1Char('0'));
}

} // namespace

CsvPresetInfoListWriter::CsvPresetInfoListWriter(const PresetInfoList &list)
    : m_list(list)
{}

void CsvPresetInfoListWriter::write(QIODevice *device) const
{
    QTextStream out(device);
    out << "#\tBank\tIndex\tName\n";
    if (m_list.componentCount() == 0) {
        out << "ERROR: Exported Preset List invalid!\n";
        return;
    }
    const qsizetype count = m_list.data().size();
    for (int i = 0; i < count; ++i) {
        const PresetInfoList::Index index = m_list.presetIdx(i);
        out << i + 1 << '\t' << hexByte(index.bank) << '\t' << hexByte(index.idx) << '\t'
            << m_list.name(i) << '\n';
    }
}

} // namespace Lzk
