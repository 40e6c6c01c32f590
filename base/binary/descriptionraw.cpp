#include "descriptionraw.h"

#include <base/core/exception.h>
#include <base/core/logging.h>
#include <base/presettree/presetdescription.h>
#include <base/presettree/treeitemdescription.h>

namespace Lzk::Bin {

namespace {

const TreeItemDescription &itemOf(const PresetDescription &description, QStringView tag)
{
    const TreeItemDescription *item = description.itemDescriptionByXmlTag(tag.toString());
    if (!item)
        throw Exception(QStringLiteral("No item description for \"%1\" in %2")
                            .arg(tag)
                            .arg(description.name()));
    return *item;
}

} // namespace

quint32 rawFromDescription(const PresetDescription &description,
                           QStringView tag,
                           const QVariant &value,
                           int bits)
{
    const qint64 raw = itemOf(description, tag).binaryValueFromVariant(value);
    const qint64 top = (qint64(1) << bits) - 1;
    if (raw >= 0 && raw <= top)
        return quint32(raw);
    const qint64 clamped = raw < 0 ? 0 : top;
    qCWarning(lcBinary).noquote() << QStringLiteral(
                                         "Value %1 of \"%2\" clamped to %3 to fit into %4 bits")
                                         .arg(value.toString())
                                         .arg(tag)
                                         .arg(clamped)
                                         .arg(bits);
    return quint32(clamped);
}

double valueFromDescription(const PresetDescription &description, QStringView tag, quint32 raw)
{
    const TreeItemDescription &item = itemOf(description, tag);
    return (double(raw) - item.transformOffset()) / item.transformFactor();
}

} // namespace Lzk::Bin
