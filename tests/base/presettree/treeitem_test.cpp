#include <base/device/deviceenums.h>
#include <base/presettree/treeitem.h>
#include <base/presettree/treeitemdescription.h>
#include <base/presettree/treeitemerror.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>

#include <tests/support/exceptionmessage.h>
#include <tests/support/logcapture.h>

using namespace Lzk;

namespace {

// configuration > device > name (1..1), input (1..8) > eq (0..4) > gain,
// output (1..6) > gain (1..1)
class TreeItemTest : public ::testing::Test
{
protected:
    TreeItemTest()
    {
        device.addChildItem(&name, 1, 1);
        device.addChildItem(&input, 1, 8);
        device.addChildItem(&output, 1, 6);
        configuration.addChildItem(&device, 1, 1);
        input.addChildItem(&eq, 0, 4);
        input.addChildItem(&inputType, 0, 1);
        eq.addChildItem(&gain, 1, 1);
        eq.addChildItem(&eqType, 0, 1);
        output.addChildItem(&gain, 1, 1);
        gain.setTransformFactor(10);
        gain.setMinimum(-40);
        gain.setMaximum(12);
        filterType.setValueList(names(11), {});
    }
    ~TreeItemTest() override { flushDeletions(); }

    static QStringList names(int n)
    {
        QStringList list;
        for (int i = 0; i < n; ++i)
            list.append(QStringLiteral("Type %1").arg(i));
        return list;
    }
    static void flushDeletions()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::unique_ptr<TreeItem> makeRoot()
    {
        return std::make_unique<TreeItem>(&configuration, true, nullptr);
    }
    static QStringList tags(const TreeItem &item)
    {
        QStringList result;
        for (const TreeItem *child : item.children())
            result.append(child->xmlTag());
        return result;
    }

    TreeItemDescription configuration{"Configuration", "configuration", QMetaType::Void};
    TreeItemDescription device{"Device", "device", QMetaType::Void};
    TreeItemDescription name{"Name", "name", QMetaType::QString};
    TreeItemDescription input{"Input", "input", QMetaType::Void};
    TreeItemDescription output{"Output", "output", QMetaType::Void};
    TreeItemDescription eq{"Eq", "eq", QMetaType::Void};
    TreeItemDescription gain{"Gain", "gain", QMetaType::Double};
    TreeItemDescription inputType{"Input type", "inputtype", QMetaType::Int};
    TreeItemDescription eqType{"Eq type", "eqtype", QMetaType::Int};
    TreeItemDescription filterType{
        "Filter type", "filtertype", TreeItemDescription::EnumerationType};
};

using StructureSpy = QSignalSpy;

void expectStructureSignal(const QList<QVariant> &args,
                           const TreeItem *parent,
                           ChangeType type,
                           const QString &tag,
                           int position)
{
    ASSERT_EQ(args.size(), 4);
    EXPECT_EQ(args.at(0).value<TreeItem *>(), parent);
    EXPECT_EQ(args.at(1).value<ChangeType>(), type);
    EXPECT_EQ(args.at(2).toString(), tag);
    EXPECT_EQ(args.at(3).toInt(), position);
}

} // namespace

TEST_F(TreeItemTest, newItemGetsItsDefaultSubtreeInConnectionOrder)
{
    const auto root = makeRoot();
    TreeItem *dev = root->child(u"device", 0);
    EXPECT_EQ(tags(*dev), (QStringList{"name", "input", "output"}));
    EXPECT_EQ(tags(*dev->child(u"output", 0)), QStringList{"gain"});
    EXPECT_EQ(dev->child(u"output", 0)->child(u"gain", 0)->value(), QVariant(0.0));
    EXPECT_EQ(dev->parentItem(), root.get());
    EXPECT_EQ(dev->rootItem(), root.get());
    EXPECT_EQ(root->position(), -1);
    EXPECT_FALSE(root->value().isValid());
}

TEST_F(TreeItemTest, createChildChecksLimitsAndSignalsAdd)
{
    ZkTest::LogCapture log(QStringLiteral("zk.base.presettree.debug=true"));
    const auto root = makeRoot();
    TreeItem *dev = root->child(u"device", 0);
    QSignalSpy spy(root.get(), &TreeItem::structureChanged);
    for (int i = 1; i < 8; ++i) {
        TreeItem *created = dev->createChild(u"input");
        EXPECT_EQ(created->position(), i);
    }
    ASSERT_EQ(spy.count(), 7);
    expectStructureSignal(spy.at(6), dev, ChangeType::Add, "input", 7);
    EXPECT_FALSE(dev->mayAdd(u"input"));
    EXPECT_TRUE(dev->mayRemove(u"input"));

    EXPECT_THROW_MESSAGE(
        dev->createChild(u"input"),
        FailedChildCreationError,
        "FailedChildCreationError: Device could not create input: Add not allowed.");
    EXPECT_TRUE(log.contains(R"(warning Item xmlTag: "device" , failed to add child: "input")"));
    EXPECT_THROW_MESSAGE(
        dev->createChild(u"limiter"),
        FailedChildCreationError,
        "FailedChildCreationError: Device could not create limiter: Child xml-tag not known.");
    EXPECT_FALSE(dev->mayAdd(u"limiter"));
    EXPECT_EQ(dev->childCountByXmlTag(u"input"), 8);
    EXPECT_EQ(spy.count(), 7);
}

TEST_F(TreeItemTest, removeChildKeepsTheMinimumAndShiftsIndexes)
{
    const auto root = makeRoot();
    TreeItem *dev = root->child(u"device", 0);
    TreeItem *only = dev->child(u"output", 0);
    EXPECT_THROW_MESSAGE(dev->removeChild(only),
                         IllegalChildArraySizeError,
                         "Size 0 forbidden device > output, allowed range is 1..6");
    EXPECT_EQ(dev->child(u"output", 0), only);

    dev->createChildInternal(&output);
    TreeItem *last = dev->createChildInternal(&output);
    TreeItem *middle = dev->child(u"output", 1);
    QSignalSpy spy(root.get(), &TreeItem::structureChanged);
    // The removed item is still readable while the signal is delivered.
    QPointer<TreeItem> seenDuringSignal;
    QObject::connect(
        root.get(), &TreeItem::structureChanged, root.get(), [&] { seenDuringSignal = middle; });
    dev->removeChild(middle);
    ASSERT_EQ(spy.count(), 1);
    expectStructureSignal(spy.at(0), dev, ChangeType::Remove, "output", 1);
    EXPECT_FALSE(seenDuringSignal.isNull());
    EXPECT_EQ(middle->parentItem(), nullptr);
    EXPECT_EQ(dev->child(u"output", 1), last);
    EXPECT_EQ(last->position(), 1);
    flushDeletions();
    EXPECT_TRUE(seenDuringSignal.isNull());
}

TEST_F(TreeItemTest, removeChildRefusesAnItemOfAnotherParent)
{
    const auto root = makeRoot();
    TreeItem *dev = root->child(u"device", 0);
    dev->createChildInternal(&output);
    const auto otherRoot = makeRoot();
    TreeItem *otherDev = otherRoot->child(u"device", 0);
    TreeItem *stranger = otherDev->createChildInternal(&output);
    QPointer<TreeItem> guard = stranger;

    ZkTest::LogCapture log(QStringLiteral("zk.base.presettree.debug=true"));
    QSignalSpy spy(root.get(), &TreeItem::structureChanged);
    dev->removeChild(stranger);
    flushDeletions();
    EXPECT_EQ(spy.count(), 0);
    ASSERT_FALSE(guard.isNull());
    EXPECT_EQ(stranger->parentItem(), otherDev);
    EXPECT_EQ(otherDev->child(u"output", 1), stranger);
    EXPECT_EQ(dev->childrenByXmlTag(u"output").size(), 2);
    EXPECT_TRUE(log.contains(QStringLiteral("warning")));
}

TEST_F(TreeItemTest, resizeChildArray)
{
    const auto root = makeRoot();
    TreeItem *dev = root->child(u"device", 0);
    dev->resizeChildArray("output", 5);
    EXPECT_EQ(dev->childCountByXmlTag(u"output"), 5);
    const TreeItem *keep = dev->child(u"output", 2);

    QSignalSpy spy(root.get(), &TreeItem::structureChanged);
    dev->resizeChildArray("output", 3);
    ASSERT_EQ(spy.count(), 1);
    expectStructureSignal(spy.at(0), dev, ChangeType::Other, "output", -1);
    EXPECT_EQ(dev->childCountByXmlTag(u"output"), 3);
    EXPECT_EQ(dev->child(u"output", 2), keep);
    EXPECT_EQ(dev->childOrNull(u"output", 3), nullptr);

    dev->resizeChildArray("output", 3);
    dev->resizeChildArray("limiter", 0);
    EXPECT_EQ(spy.count(), 1);

    struct Case
    {
        const char *tag;
        int count;
        const char *message;
    };
    const Case cases[] = {
        {"output", 7, "Size 7 forbidden device > output, allowed range is 1..6"},
        {"output", 0, "Size 0 forbidden device > output, allowed range is 1..6"},
        {"limiter", 1, "Size 1 forbidden device > , allowed range is 0..0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        try {
            dev->resizeChildArray(c.tag, c.count);
            ADD_FAILURE() << "no exception";
        } catch (const IllegalChildArraySizeError &e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
    EXPECT_EQ(dev->childCountByXmlTag(u"output"), 3);
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(TreeItemTest, writesLandOnTheDeviceGrid)
{
    const auto root = makeRoot();
    TreeItem *dev = root->child(u"device", 0);
    TreeItem *out = dev->child(u"output", 0);
    TreeItem *g = out->child(u"gain", 0);
    QSignalSpy spy(root.get(), &TreeItem::itemChanged);

    EXPECT_TRUE(g->setData(26.04));
    EXPECT_EQ(g->value(), QVariant(26.0));
    ASSERT_EQ(spy.count(), 1);
    const auto line = spy.at(0).at(0).value<QList<TreeItem *>>();
    EXPECT_EQ(line, (QList<TreeItem *>{g, out, dev, root.get()}));

    EXPECT_FALSE(g->setData(26.0));
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(g->valueEquals(26.04));
    EXPECT_FALSE(g->valueEquals(26.05));
    // setData does not check legality; the preset does.
    EXPECT_TRUE(g->setData(100));
    EXPECT_FALSE(g->hasLegalValue());
    EXPECT_THROW(g->setData(QStringLiteral("loud")), IllegalItemData);
    EXPECT_EQ(g->value(), QVariant(100.0));
    EXPECT_EQ(dev->childData(u"output", 0), QVariant());

    // Items without a device integer store the cleaned value.
    TreeItem *n = dev->child(u"name", 0);
    EXPECT_TRUE(n->setData(QStringLiteral("Main\u0002L")));
    EXPECT_EQ(n->value(), QVariant(QStringLiteral("Main?L")));
    EXPECT_FALSE(dev->setChildData(u"name", QStringLiteral("Main?L")));
    EXPECT_EQ(spy.count(), 3);
}

TEST_F(TreeItemTest, binaryImportOfEnumerationsIsChecked)
{
    TreeItem item(&filterType, false, nullptr);
    EXPECT_EQ(item.value(), QVariant(0));
    EXPECT_THROW(item.setDataFromBinaryImported(11), IllegalItemData);
    EXPECT_THROW(item.setDataFromBinaryImported(-1), IllegalItemData);
    EXPECT_EQ(item.value(), QVariant(0));
    EXPECT_TRUE(item.setDataFromBinaryImported(10));
    EXPECT_EQ(item.value(), QVariant(10));
    EXPECT_EQ(item.stringValue(), "Type 10");
    EXPECT_FALSE(item.setDataFromBinaryImported(10));
}

// An index outside the value list imports as an invalid value; a later legal write must
// still be able to repair the item rather than fail on the broken current value.
TEST_F(TreeItemTest, valueListItemWithBrokenValueCanBeRepaired)
{
    TreeItemDescription rate("Rate", "samplerate", QMetaType::Int);
    rate.setValueList({"44100", "48000"}, {});
    TreeItem item(&rate, false, nullptr);
    EXPECT_TRUE(item.setDataFromBinaryImported(5));
    EXPECT_FALSE(item.value().isValid());
    EXPECT_FALSE(item.hasLegalValue());
    EXPECT_TRUE(item.setData(48000));
    EXPECT_EQ(item.value(), QVariant(QStringLiteral("48000")));
}

TEST_F(TreeItemTest, stringValues)
{
    TreeItem enumeration(&filterType, false, nullptr);
    enumeration.setDataFromBinaryImported(3);
    EXPECT_EQ(enumeration.stringValue(), "Type 3");

    TreeItemDescription vector(
        "Coefficients", "coefficients", TreeItemDescription::floatVectorType());
    vector.setDefaultValue(QVariant::fromValue(QList<float>{1.0f, 0.5f}));
    TreeItemDescription flag("Mute", "mute", QMetaType::Bool);
    TreeItemDescription text("Name", "name", QMetaType::QString);
    text.setDefaultValue(QStringLiteral("Sub"));

    struct Case
    {
        const TreeItemDescription *description;
        const char *text;
    };
    const Case cases[] = {
        {&vector, "1.000000000e+00 5.000000000e-01 "},
        {&flag, "false"},
        {&text, "Sub"},
        {&gain, "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TreeItem(c.description, false, nullptr).stringValue(), c.text);
    }
    // An enumeration without names stores what it is given; the text is then the number.
    TreeItemDescription plainEnum("Any", "any", TreeItemDescription::EnumerationType);
    TreeItem item(&plainEnum, false, nullptr);
    EXPECT_EQ(item.stringValue(), "0");
    EXPECT_THROW(item.setDataFromBinaryImported(0), IllegalItemData);
    EXPECT_TRUE(item.setData(99));
    EXPECT_EQ(item.stringValue(), "99");
}

TEST_F(TreeItemTest, addressesCountPerTag)
{
    const auto root = makeRoot();
    TreeItem *dev = root->child(u"device", 0);
    TreeItem *secondInput = dev->createChild(u"input");
    dev->createChild(u"output");
    for (int i = 0; i < 3; ++i)
        secondInput->createChild(u"eq");
    EXPECT_EQ(secondInput->child(u"eq", 2)->addressInPreset().toString(),
              "/device[0]/input[1]/eq[2]");
    EXPECT_EQ(dev->child(u"output", 1)->child(u"gain", 0)->addressInPreset().toString(),
              "/device[0]/output[1]/gain[0]");
    EXPECT_EQ(root->addressInPreset(), TIAddr());
}

TEST_F(TreeItemTest, correctStructureAddsMissingAndKeepsSurplus)
{
    ZkTest::LogCapture log(QStringLiteral("zk.base.presettree.debug=true"));
    TreeItem dev(&device, false, nullptr);
    for (int i = 0; i < 3; ++i)
        dev.addChildInternal(std::make_unique<TreeItem>(&name, false, nullptr));
    dev.addChildInternal(std::make_unique<TreeItem>(&output, false, nullptr)); // no gain yet
    QSignalSpy spy(&dev, &TreeItem::structureChanged);
    dev.correctStructureRecursively();
    EXPECT_EQ(tags(dev), (QStringList{"name", "name", "name", "output", "input"}));
    EXPECT_EQ(tags(*dev.child(u"input", 0)), QStringList{}); // eq and inputtype are optional
    EXPECT_EQ(tags(*dev.child(u"output", 0)), QStringList{"gain"});
    EXPECT_TRUE(log.contains(
        R"(warning Too many children of type  "name" , found: 3 , allowed: 1 Ignoring.)"));
    EXPECT_TRUE(log.contains(
        R"(debug Not enough children of type  "input" , found:  0 , required: 1 Correcting.)"));
    EXPECT_EQ(spy.count(), 0);
}

TEST_F(TreeItemTest, reorderMovesTheTagBehindTheOthers)
{
    const auto root = makeRoot();
    TreeItem *in = root->child(u"device", 0)->child(u"input", 0);
    QList<TreeItem *> eqs;
    for (int i = 0; i < 3; ++i)
        eqs.append(in->createChild(u"eq"));
    in->createChild(u"inputtype");
    QSignalSpy spy(root.get(), &TreeItem::structureChanged);

    in->reorderChildrenOfTag("eq", {2, 0, 1});
    EXPECT_EQ(tags(*in), (QStringList{"inputtype", "eq", "eq", "eq"}));
    EXPECT_EQ(in->childrenByXmlTag(u"eq"), (QList<TreeItem *>{eqs[2], eqs[0], eqs[1]}));
    EXPECT_EQ(eqs[2]->position(), 0);
    ASSERT_EQ(spy.count(), 1);
    expectStructureSignal(spy.at(0), in, ChangeType::Other, "eq", -1);

    in->reorderChildrenOfTag("eq", {0, 0, 1}); // not a permutation: refused
    EXPECT_EQ(in->childrenByXmlTag(u"eq"), (QList<TreeItem *>{eqs[2], eqs[0], eqs[1]}));
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(TreeItemTest, wholeArrayReplacementSignalsOnce)
{
    const auto root = makeRoot();
    TreeItem *in = root->child(u"device", 0)->child(u"input", 0);
    in->createChild(u"eq")->child(u"gain", 0)->setData(3.0);
    in->createChild(u"eq");
    QSignalSpy spy(root.get(), &TreeItem::structureChanged);
    QSignalSpy values(root.get(), &TreeItem::itemChanged);

    // Copies may come from another preset type: their description differs, the tag not.
    TreeItemDescription foreignEq("Eq", "eq", QMetaType::Void);
    foreignEq.addChildItem(&gain, 1, 1);
    TreeItem source(&foreignEq, true, nullptr);
    source.child(u"gain", 0)->setData(-6.0);
    in->replaceItemsOfTagWithCopiesOf("eq", {&source, &source, &source});
    ASSERT_EQ(spy.count(), 1);
    expectStructureSignal(spy.at(0), in, ChangeType::Other, "eq", -1);
    EXPECT_EQ(in->childCountByXmlTag(u"eq"), 3);
    EXPECT_EQ(in->child(u"eq", 2)->childData(u"gain", 0), QVariant(-6.0));
    EXPECT_EQ(in->child(u"eq", 2)->addressInPreset().toString(), "/device[0]/input[0]/eq[2]");

    // Mixed descriptions under one tag are found in list order.
    in->addChildInternal(std::make_unique<TreeItem>(&eq, true, nullptr));
    EXPECT_EQ(in->childCountByXmlTag(u"eq"), 4);
    EXPECT_EQ(in->child(u"eq", 3)->description(), &eq);
    EXPECT_EQ(in->childrenByXmlTag(u"eq").size(), 4);

    in->removeAllChildrenWithTag(u"eq");
    EXPECT_EQ(in->childCountByXmlTag(u"eq"), 0);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(values.count(), 0);
}

TEST_F(TreeItemTest, resetAndInsertKeepPlaces)
{
    const auto root = makeRoot();
    TreeItem *dev = root->child(u"device", 0);
    dev->createChild(u"output");
    TreeItem *old = dev->child(u"output", 0);
    old->child(u"gain", 0)->setData(5.0);
    QSignalSpy spy(root.get(), &TreeItem::structureChanged);

    dev->resetChild("output", 0);
    TreeItem *fresh = dev->child(u"output", 0);
    EXPECT_NE(fresh, old);
    EXPECT_EQ(fresh->childData(u"gain", 0), QVariant(0.0));
    EXPECT_EQ(dev->children().indexOf(fresh), 2);
    EXPECT_EQ(old->parentItem(), nullptr);
    expectStructureSignal(spy.at(0), dev, ChangeType::Other, "output", 0);
    EXPECT_THROW(dev->resetChild("output", 2), ChildNotFoundError);

    auto insertedUP = std::make_unique<TreeItem>(&output, true, nullptr);
    TreeItem *inserted = insertedUP.get();
    dev->insertChild(std::move(insertedUP), fresh);
    EXPECT_EQ(dev->children().indexOf(inserted), 2);
    EXPECT_EQ(dev->child(u"output", 0), inserted);
    expectStructureSignal(spy.at(1), dev, ChangeType::Other, "output", 0);

    TreeItem *moved = dev->child(u"output", 2);
    moved->detachFromTree();
    EXPECT_EQ(dev->childCountByXmlTag(u"output"), 2);
    dev->addChild(moved);
    expectStructureSignal(spy.at(2), dev, ChangeType::Add, "output", 2);
    EXPECT_EQ(spy.count(), 3);
}

TEST_F(TreeItemTest, cloneIsDeepAndSilent)
{
    const auto root = makeRoot();
    TreeItem *dev = root->child(u"device", 0);
    dev->createChild(u"output")->child(u"gain", 0)->setData(-3.0);
    dev->child(u"name", 0)->setData(QStringLiteral("Left"));
    QSignalSpy spy(root.get(), &TreeItem::itemChanged);

    const std::unique_ptr<TreeItem> copy = dev->clone();
    EXPECT_EQ(copy->parentItem(), nullptr);
    EXPECT_EQ(tags(*copy), tags(*dev));
    EXPECT_EQ(copy->child(u"output", 1)->childData(u"gain", 0), QVariant(-3.0));
    EXPECT_EQ(copy->childData(u"name", 0), QVariant(QStringLiteral("Left")));
    copy->child(u"output", 1)->setChildData(u"gain", 6.0);
    EXPECT_EQ(dev->child(u"output", 1)->childData(u"gain", 0), QVariant(-3.0));
    EXPECT_EQ(spy.count(), 0);
}

TEST_F(TreeItemTest, takenChildBelongsToTheCaller)
{
    const auto root = makeRoot();
    TreeItem *dev = root->child(u"device", 0);
    TreeItem *input = dev->child(u"input", 0);
    dev->createChild(u"input");
    const int inputs = dev->childCountByXmlTag(u"input");
    ASSERT_EQ(inputs, 2);

    // Only a child of this item is handed over.
    EXPECT_EQ(root->takeChildUP(input), nullptr);
    EXPECT_EQ(dev->takeChildUP(nullptr), nullptr);
    EXPECT_EQ(input->parentItem(), dev);

    std::unique_ptr<TreeItem> taken = dev->takeChildUP(input);
    ASSERT_EQ(taken.get(), input);
    EXPECT_EQ(taken->parentItem(), nullptr);
    EXPECT_EQ(dev->childCountByXmlTag(u"input"), inputs - 1);
    EXPECT_FALSE(dev->children().contains(input));

    // Given back, it sits at the end of its group again.
    dev->addChild(std::move(taken));
    EXPECT_EQ(input->parentItem(), dev);
    EXPECT_EQ(dev->child(u"input", inputs - 1), input);
}

TEST_F(TreeItemTest, typedReaders)
{
    const auto root = makeRoot();
    TreeItem *in = root->child(u"device", 0)->child(u"input", 0);
    EXPECT_EQ(in->childValueOr<int>(u"inputtype", 17), 17);
    EXPECT_TRUE(root->child(u"device", 0)->childValueOr<bool>(u"mute", true));
    EXPECT_THROW(in->childInputType(0), ChildNotFoundError);

    TreeItem *type = in->createChild(u"inputtype");
    struct Case
    {
        int value;
        bool inRange;
    };
    const Case cases[] = {{0, true}, {39, true}, {40, false}, {-1, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        type->setData(c.value);
        EXPECT_EQ(in->childValueOr<int>(u"inputtype", 17), c.value);
        if (c.inRange) {
            EXPECT_EQ(in->childInputType(0), c.value);
        } else {
            try {
                in->childInputType(0);
                ADD_FAILURE() << "no exception";
            } catch (const TreeItemDataOutOfRange &e) {
                EXPECT_EQ(e.message(),
                          QStringLiteral("Illegal value %1 on item of tag inputtype").arg(c.value));
            }
        }
    }
    EXPECT_EQ(type->intValue(), -1);

    TreeItem *band = in->createChild(u"eq");
    EXPECT_THROW(readEqtype(*band, 0), ChildNotFoundError);
    TreeItem *bandType = band->createChild(u"eqtype");
    for (const int value : {11, -1}) {
        SCOPED_TRACE(value);
        bandType->setData(value);
        try {
            readEqtype(*band, 0);
            ADD_FAILURE() << "no exception";
        } catch (const TreeItemDataOutOfRange &e) {
            EXPECT_EQ(e.message(),
                      QStringLiteral("Illegal value %1 on item of tag eqtype").arg(value));
        }
    }
    bandType->setData(10);
    EXPECT_EQ(readEqtype(*band, 0), Eqtype(10));
}
