#include <base/presetdsp/filteritems.h>
#include <base/presettree/treeitem.h>
#include <base/presettree/treeitemdescription.h>
#include <base/presettree/treeitemerror.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace Lzk;

namespace {

// An item whose children of the given tags hold plain integers, so that any stored value,
// also one outside an enumeration, can be put in.
struct IntChildren
{
    explicit IntChildren(const QStringList &tags)
        : parent(QStringLiteral("Item"), QStringLiteral("item"), QMetaType::Void)
    {
        for (const QString &tag : tags) {
            children.push_back(std::make_unique<TreeItemDescription>(tag, tag, QMetaType::Int));
            parent.addChildItem(children.back().get(), 2, 2);
        }
        item = std::make_unique<TreeItem>(&parent, true, nullptr);
    }

    TreeItemDescription parent;
    std::vector<std::unique_ptr<TreeItemDescription>> children;
    std::unique_ptr<TreeItem> item;
};

} // namespace

TEST(FilterItems, enumerationReadersCheckTheirRange)
{
    IntChildren fixture({"filtertype", "ir-windowing", "window-type"});
    const TreeItem &item = *fixture.item;
    const struct Case
    {
        const char *tag;
        int maximum;
        std::function<int(int)> read;
    } cases[] = {
        {"filtertype", 1, [&item](int i) { return int(readFilterType(item, i)); }},
        {"ir-windowing", 2, [&item](int i) { return int(readIrWindowing(item, i)); }},
        {"window-type", 1, [&item](int i) { return int(readWindowType(item, i)); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tag);
        const QString tag = QString::fromUtf8(c.tag);
        for (int value = 0; value <= c.maximum; ++value) {
            item.child(tag, 1)->setData(value);
            EXPECT_EQ(c.read(1), value);
        }
        for (const int bad : {c.maximum + 1, -1}) {
            item.child(tag, 0)->setData(bad);
            try {
                c.read(0);
                ADD_FAILURE() << "no exception for " << bad;
            } catch (const TreeItemDataOutOfRange &e) {
                EXPECT_EQ(e.message(),
                          QStringLiteral("Illegal value %1 on item of tag %2").arg(bad).arg(tag));
            }
        }
        EXPECT_THROW(c.read(2), ChildNotFoundError);
    }
}
