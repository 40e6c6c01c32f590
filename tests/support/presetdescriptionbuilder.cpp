#include "presetdescriptionbuilder.h"

#include <base/presettree/presetdescription.h>
#include <base/presettree/treeitemdescription.h>

namespace ZkTest {

PresetDescriptionBuilder::PresetDescriptionBuilder(Lzk::PresetDescription &description,
                                                   const QString &name,
                                                   const QString &rootTag)
    : m_description(description)
{
    m_description.setName(name);
    m_description.setRootTag(rootTag);
}

Lzk::TreeItemDescription &
PresetDescriptionBuilder::item(const char *name, const char *tag, int type)
{
    return *m_description.createTreeItemDescription(
        QString::fromUtf8(name), QString::fromUtf8(tag), type);
}

PresetDescriptionBuilder &PresetDescriptionBuilder::groups(std::initializer_list<const char *> tags)
{
    for (const char *tag : tags)
        item(tag, tag, QMetaType::Void);
    return *this;
}

Lzk::TreeItemDescription &PresetDescriptionBuilder::numeric(const char *tag,
                                                            int type,
                                                            double minimum,
                                                            double maximum,
                                                            double factor,
                                                            double offset,
                                                            const QVariant &defaultValue)
{
    Lzk::TreeItemDescription &d = item(tag, tag, type);
    d.setMinimum(minimum);
    d.setMaximum(maximum);
    d.setTransformFactor(factor);
    d.setTransformOffset(offset);
    d.setDefaultValue(defaultValue);
    return d;
}

Lzk::TreeItemDescription &PresetDescriptionBuilder::listed(const char *tag,
                                                           int type,
                                                           const QStringList &names,
                                                           const char *defaultName)
{
    Lzk::TreeItemDescription &d = item(tag, tag, type);
    d.setValueList(names, {});
    d.setDefaultValue(QString::fromUtf8(defaultName));
    return d;
}

Lzk::TreeItemDescription &PresetDescriptionBuilder::flag(const char *tag)
{
    Lzk::TreeItemDescription &d = item(tag, tag, QMetaType::Bool);
    d.setDefaultValue(false);
    return d;
}

PresetDescriptionBuilder &
PresetDescriptionBuilder::connect(const char *parent, const char *child, int minimum, int maximum)
{
    m_description.connectTreeItemProperties(
        QString::fromUtf8(parent), QString::fromUtf8(child), minimum, maximum);
    return *this;
}

} // namespace ZkTest
