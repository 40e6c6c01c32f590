#pragma once

#include <QStringList>
#include <QVariant>

#include <initializer_list>

namespace Lzk {
class PresetDescription;
class TreeItemDescription;
} // namespace Lzk

namespace ZkTest {

// Fills a preset description in code, so tests state item types and their nesting in a few
// lines instead of going through the definition files.
class PresetDescriptionBuilder
{
public:
    PresetDescriptionBuilder(Lzk::PresetDescription &description,
                             const QString &name,
                             const QString &rootTag);

    // An item type named apart from its tag.
    Lzk::TreeItemDescription &item(const char *name, const char *tag, int type);
    // Items that only hold children; the tag doubles as the name.
    PresetDescriptionBuilder &groups(std::initializer_list<const char *> tags);
    Lzk::TreeItemDescription &numeric(const char *tag,
                                      int type,
                                      double minimum,
                                      double maximum,
                                      double factor,
                                      double offset,
                                      const QVariant &defaultValue);
    // Values from a list of names, the default given by name.
    Lzk::TreeItemDescription &
    listed(const char *tag, int type, const QStringList &names, const char *defaultName);
    // A switch that is off by default.
    Lzk::TreeItemDescription &flag(const char *tag);
    PresetDescriptionBuilder &
    connect(const char *parent, const char *child, int minimum, int maximum);

private:
    Lzk::PresetDescription &m_description;
};

} // namespace ZkTest
