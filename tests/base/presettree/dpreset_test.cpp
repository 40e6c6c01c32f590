#include "testpresetdescription.h"

#include <base/config/modelconfigrepo.h>
#include <base/presettree/dpreset.h>
#include <base/presettree/presetcontext.h>
#include <base/presettree/routingmatrix.h>
#include <base/presettree/treeitem.h>
#include <base/presettree/treeitemdescription.h>
#include <base/presettree/treeitemerror.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <tests/support/exceptionmessage.h>

using namespace Lzk;

namespace {

TIAddr addr(const char *text)
{
    return TIAddr::fromString(QString::fromUtf8(text));
}

class FakeContext : public PresetContext
{
public:
    explicit FakeContext(DeviceSpecMini spec = {})
        : m_spec(std::move(spec))
    {}
    QVariant readValue(const TIAddr &address) const override
    {
        return address == TIAddr{"context", "inputs"} ? QVariant(4) : QVariant();
    }
    bool hasAddress(const TIAddr &address) const override
    {
        return address == TIAddr{"context", "inputs"};
    }
    DeviceSpecMini deviceSpecMini() const override { return m_spec; }
    void announce() { emit valueChanged(TIAddr{"context", "inputs"}); }

private:
    DeviceSpecMini m_spec;
};

// Records the preset's change signals in the order they arrive.
class SignalLog
{
public:
    explicit SignalLog(DPreset &preset)
    {
        QObject::connect(&preset, &DPreset::presetAboutToChange, &m_context, [this] {
            m_entries.append("aboutToChange");
        });
        QObject::connect(
            &preset, &DPreset::presetChanged, &m_context, [this] { m_entries.append("changed"); });
        QObject::connect(&preset, &DPreset::valueChanged, &m_context, [this](const TIAddr &a) {
            m_entries.append("value " + a.toString());
        });
        QObject::connect(&preset,
                         &DPreset::recommendedRangeChanged,
                         &m_context,
                         [this](const TIAddr &a) { m_entries.append("range " + a.toString()); });
        QObject::connect(&preset,
                         &DPreset::structureChanged,
                         &m_context,
                         [this](const TIAddr &parent, ChangeType type, const TIAddr &rel) {
                             m_entries.append(QStringLiteral("structure %1 %2 %3")
                                                  .arg(parent.toString())
                                                  .arg(int(type))
                                                  .arg(rel.toString()));
                         });
    }
    const QStringList &entries() const { return m_entries; }
    void clear() { m_entries.clear(); }

private:
    QObject m_context;
    QStringList m_entries;
};

// Gain of an output's EQ bands depends on the output's gain.
class CouplingDescription : public PresetDescription
{
public:
    CouplingDescription()
        : PresetDescription(nullptr)
    {
        fillProcessorDescription(*this);
    }
    TIBAddr affectedRanges(const TIAddr &address) const override
    {
        if (address.size() == 3 && address.tag(1) == u"output" && address.lastTag() == u"gain")
            return TIBAddr{address.parent(), "eq", TIBAddr::Wildcard{}, "gain"};
        return {};
    }
};

class DPresetTest : public ::testing::Test
{
protected:
    ~DPresetTest() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // A preset with 3 inputs, 3 outputs, output 1 with two EQs and some values set.
    std::unique_ptr<DPreset> makeFilledPreset(const PresetDescription *d)
    {
        auto p = std::make_unique<DPreset>(d);
        p->setNChildren(TIAddr{"device"}, "input", 3);
        p->setNChildren(TIAddr{"device"}, "output", 3);
        p->setNChildren(addr("/device/output[1]"), "eq", 2);
        p->writeValue(addr("/device/output[1]/gain"), -6.0, true);
        p->writeValue(addr("/device/output[1]/eq[1]/frequency"), 250.0, true);
        p->writeValue(addr("/device/name"), QStringLiteral("Left"), true);
        p->routingMatrix()->setData(2, 1, -3, 0.001, true, false);
        return p;
    }

    std::unique_ptr<PresetDescription> description = makeProcessorDescription();
};

} // namespace

TEST_F(DPresetTest, newPresetIsTheDefaultTree)
{
    const DPreset p(description.get());
    EXPECT_EQ(p.presetTypeId(), PresetTypeId{-3});
    EXPECT_EQ(p.context(), nullptr);
    EXPECT_EQ(p.contextMiniSpec().vendorId, undefinedVendorId);
    EXPECT_EQ(p.rootItem()->xmlTag(), "configuration");
    EXPECT_EQ(p.deviceItem()->childCountByXmlTag(u"output"), 1);
    EXPECT_FALSE(p.hasAddress(addr("/device/output/eq[0]"))) << "no EQs by default";
    EXPECT_EQ(p.routingMatrix()->inputCount(), 1);
    EXPECT_EQ(p.routingMatrix()->outputCount(), 1);
    EXPECT_EQ(p.routingMatrix()->parent(), &p);
    EXPECT_EQ(DPreset::maximumNameLength(), 22);
    EXPECT_TRUE(p.errorReports().isEmpty());
}

TEST_F(DPresetTest, addressSpaces)
{
    const auto p = makeFilledPreset(description.get());
    struct Case
    {
        const char *address;
        bool exists;
    };
    const Case cases[] = {
        {"/device[0]/output[2]", true},
        {"/device[0]/output[3]", false},
        {"/device[0]/output[1]/eq[1]/frequency[0]", true},
        {"/device[0]/output[0]/eq[0]", false},
        {"/context[0]/inputs[0]", false}, // no context
        {"/matrix[0]/input[2]/output[1]/matrix[0]", true},
        {"/matrix[0]/input[3]/output[1]/matrix[0]", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(p->hasAddress(addr(c.address)), c.exists);
        EXPECT_EQ(p->itemForAddressOrNull(addr(c.address)) != nullptr,
                  c.exists && c.address[1] == 'd');
    }
    EXPECT_FALSE(p->hasAddress(TIAddr()));
    EXPECT_FALSE(p->hasAddress(TIAddr{"device", "output", -1}));
    EXPECT_EQ(p->itemForAddress(TIAddr()), p->rootItem());
    EXPECT_EQ(p->readValue(addr("/device/output[1]/gain")), QVariant(-6.0));
    EXPECT_EQ(p->readValue(addr("/matrix[0]/input[2]/output[1]/matrix[0]")).value<RoutingItem>(),
              (RoutingItem{true, false, -3, 0.001}));
    EXPECT_EQ(p->nChildren(addr("/device"), "output"), 3);
    EXPECT_THROW_MESSAGE(p->readValue(addr("/device/output[5]/gain")),
                         ChildNotFoundError,
                         "ChildNotFoundError: Device has not enough children named output");

    p->setContext(std::make_shared<FakeContext>());
    EXPECT_TRUE(p->hasAddress(TIAddr{"context", "inputs"}));
    EXPECT_EQ(p->readValue(TIAddr{"context", "inputs"}), QVariant(4));
}

TEST_F(DPresetTest, matrixAddressesNeedTheRoutingFlagOnlyForExistence)
{
    description->setHasRoutingMatrix(false);
    const DPreset p(description.get());
    const TIAddr a = RoutingMatrix::addressForItem(0, 0);
    EXPECT_FALSE(p.hasAddress(a));
    EXPECT_EQ(p.readValue(a).value<RoutingItem>(), RoutingItem());
}

TEST_F(DPresetTest, patternsNameItemsInPatternAndTreeOrder)
{
    const auto p = makeFilledPreset(description.get());
    TIBAddr patterns = TIBAddr{"device", "output", TIBAddr::Wildcard{}};
    patterns << addr("/device/output[1]");
    const QList<TreeItem *> items = p->itemsForAddress(patterns);
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items.at(3), items.at(1));
    EXPECT_EQ(p->compileAddrs(TIBAddr{"device", "output", TIBAddr::Wildcard{}}).toString(),
              "TIBaddr(/device[0]/output[0],/device[0]/output[1],/device[0]/output[2])");
    EXPECT_EQ(
        p->compileAddrs(TIBAddr::fromString(u"/device/output[*]/eq[*]/gain, /device/input[7]"))
            .toString(),
        "TIBaddr(/device[0]/output[1]/eq[0]/gain[0],/device[0]/output[1]/eq[1]/gain[0])");
    EXPECT_EQ(p->nItems(TIBAddr() << TIAddr()), 1); // the empty pattern names the root
    EXPECT_EQ(p->nItems(TIBAddr()), 0);
}

TEST_F(DPresetTest, cleanWritesClampCutAndQuantise)
{
    const auto p = makeFilledPreset(description.get());
    struct Case
    {
        const char *address;
        QVariant value;
        bool clean;
        QVariant stored;
    };
    const Case cases[] = {
        {"/device/output[0]/gain", 1000.0, true, 12.0},
        {"/device/output[0]/gain", -1000.0, true, -40.0},
        {"/device/output[0]/gain", 3.14, true, 3.1},
        {"/device/output[0]/gain", std::nan(""), true, -40.0},
        {"/device/name", QString(30, u'n'), true, QString(22, u'n')},
        {"/device/name", QStringLiteral("A\u0007B"), true, QStringLiteral("A?B")},
        // The limit falls inside a surrogate pair: the whole character goes.
        {"/device/name",
         QString(21, u'n') + QStringLiteral("\U0001F600x"),
         true,
         QString(21, u'n')},
        {"/device/output[0]/filtertype", 1, true, 1},
        {"/device/output[0]/filtertype", QStringLiteral("0"), true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address);
        p->writeValue(addr(c.address), c.value, c.clean);
        EXPECT_EQ(p->readValue(addr(c.address)), c.stored);
    }
    // A text item without maximum keeps the whole text.
    p->setNChildren(addr("/device"), "comment", 1);
    p->writeValue(addr("/device/comment"), QString(30, u'c'), true);
    EXPECT_EQ(p->readValue(addr("/device/comment")).toString().size(), 30);

    // Without cleaning the description judges the raw value.
    EXPECT_THROW(p->writeValue(addr("/device/output[0]/gain"), 1000.0, false), IllegalItemData);
    EXPECT_THROW(p->writeValue(addr("/device/name"), QString(30, u'n'), false), IllegalItemData);
    EXPECT_THROW(p->writeValue(addr("/device/output[0]/filtertype"), 2, true), IllegalItemData);
}

TEST_F(DPresetTest, illegalWritesLeaveTheItemAlone)
{
    const auto p = makeFilledPreset(description.get());
    SignalLog log(*p);
    EXPECT_THROW_MESSAGE(p->writeValue(addr("/device/output[1]/gain"), 99.0, false),
                         IllegalItemData,
                         "Illegal data 99 (double) for item of tag gain.");
    EXPECT_EQ(p->readValue(addr("/device/output[1]/gain")), QVariant(-6.0));
    EXPECT_FALSE(p->writeValue(addr("/device/output[1]/gain"), -6.0, false));
    EXPECT_FALSE(p->writeValue(addr("/device/output[1]/gain"), -6.04, true)); // same grid step
    EXPECT_THROW(p->writeValue(addr("/device/output[4]/gain"), 1.0, true), ChildNotFoundError);
    EXPECT_TRUE(log.entries().isEmpty());
}

TEST_F(DPresetTest, modelConfigurationNarrowsTheRangeForTheContextsDevice)
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath("model_config.json");
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"preset_limits": [
        {"pti": 7, "vid": 4, "limits": {"/device/output[*]/gain": [-20, 6]}},
        {"pti": 7, "vid": 4, "dti": 176, "mid": 1, "limits": {"/device/output[2]/gain": [-10, 0]}}
    ], "hardware_params": []})");
    file.close();
    ModelConfigRepo modelConfig;
    modelConfig.addModelInfoFromFile(fileName);
    const auto d = makeProcessorDescription(&modelConfig);
    const auto p = makeFilledPreset(d.get());
    p->setPresetTypeId(PresetTypeId{7});

    struct Case
    {
        const char *label;
        std::shared_ptr<PresetContext> context;
        const char *address;
        std::pair<double, double> range;
    };
    const Case cases[] = {
        {"no context", nullptr, "/device/output[0]/gain", {-40, 12}},
        {"undefined device", std::make_shared<FakeContext>(), "/device/output[0]/gain", {-40, 12}},
        {"vendor",
         std::make_shared<FakeContext>(DeviceSpecMini(VendorId{4}, DeviceTypeId{9}, {3})),
         "/device/output[2]/gain",
         {-20, 6}},
        {"model",
         std::make_shared<FakeContext>(DeviceSpecMini(VendorId{4}, DeviceTypeId{176}, {1})),
         "/device/output[2]/gain",
         {-10, 0}},
        {"model, other output",
         std::make_shared<FakeContext>(DeviceSpecMini(VendorId{4}, DeviceTypeId{176}, {1})),
         "/device/output[0]/gain",
         {-20, 6}},
        {"other vendor",
         std::make_shared<FakeContext>(DeviceSpecMini(VendorId{5}, DeviceTypeId{176}, {1})),
         "/device/output[0]/gain",
         {-40, 12}},
        {"input",
         std::make_shared<FakeContext>(DeviceSpecMini(VendorId{4}, DeviceTypeId{9}, {3})),
         "/device/input[0]/gain",
         {-40, 12}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        p->setContext(c.context);
        EXPECT_EQ(p->deviceSpecRange(addr(c.address)), c.range);
        p->writeValue(addr(c.address), 100.0, true);
        EXPECT_EQ(p->readValue(addr(c.address)).toDouble(), c.range.second);
        p->writeValue(addr(c.address), -100.0, true);
        EXPECT_EQ(p->readValue(addr(c.address)).toDouble(), c.range.first);
    }
    // The hard range stays the recommended one in the base rules.
    EXPECT_EQ(p->recommendedRange(addr("/device/output[2]/gain")), std::make_pair(-40.0, 12.0));
}

TEST_F(DPresetTest, valueChangeComesBeforeTheAffectedRanges)
{
    CouplingDescription coupling;
    const auto p = makeFilledPreset(&coupling);
    p->setNChildren(addr("/device/output[2]"), "eq", 1);
    SignalLog log(*p);
    QSignalSpy values(p.get(), &DPreset::valueChanged);

    EXPECT_TRUE(p->writeValue(addr("/device/output[1]/gain"), 2.0, true));
    EXPECT_EQ(log.entries(),
              (QStringList{"value /device[0]/output[1]/gain[0]",
                           "range /device[0]/output[1]/eq[0]/gain[0]",
                           "range /device[0]/output[1]/eq[1]/gain[0]"}));
    ASSERT_EQ(values.count(), 1);
    EXPECT_EQ(values.at(0).at(0).value<TIAddr>(), addr("/device/output[1]/gain"));

    log.clear();
    EXPECT_FALSE(p->writeValue(addr("/device/output[1]/gain"), 2.0, true));
    EXPECT_TRUE(p->writeValue(addr("/device/output[2]/eq[0]/gain"), 1.0, true));
    EXPECT_EQ(log.entries(), QStringList{"value /device[0]/output[2]/eq[0]/gain[0]"});
}

TEST_F(DPresetTest, structureAndRoutingChangesAreAnnounced)
{
    const auto p = makeFilledPreset(description.get());
    SignalLog log(*p);
    p->setNChildren(addr("/device/output[1]"), "eq", 3);
    p->itemForAddress(addr("/device/output[1]"))
        ->removeChild(p->itemForAddress(addr("/device/output[1]/eq[0]")));
    p->itemForAddress(addr("/device"))->createChild(u"input");
    p->routingMatrix()->setGain(0, 0, -1);
    p->routingMatrix()->setGain(0, 0, -1);
    EXPECT_EQ(log.entries(),
              (QStringList{"structure /device[0]/output[1] 2 /eq[-1]",
                           "structure /device[0]/output[1] 1 /eq[0]",
                           "structure /device[0] 0 /input[3]",
                           "value /matrix[0]/input[0]/output[0]/matrix[0]"}));
}

TEST_F(DPresetTest, resizingDeviceInputsAndOutputsKeepsTheMatrixInStep)
{
    const auto p = makeFilledPreset(description.get());
    p->setNChildren(addr("/device"), "output", 5);
    EXPECT_EQ(p->routingMatrix()->outputCount(), 5);
    p->setNChildren(addr("/device"), "input", 2);
    EXPECT_EQ(p->routingMatrix()->inputCount(), 2);
    p->setNChildren(addr("/device/output[0]"), "eq", 4);
    EXPECT_EQ(p->routingMatrix()->outputCount(), 5);
    EXPECT_THROW(p->setNChildren(addr("/device"), "output", 7), IllegalChildArraySizeError);
    EXPECT_EQ(p->routingMatrix()->outputCount(), 5);

    description->setHasRoutingMatrix(false);
    p->setNChildren(addr("/device"), "output", 2);
    EXPECT_EQ(p->routingMatrix()->outputCount(), 5);
}

TEST_F(DPresetTest, errorReportsListIllegalItemsInPreOrder)
{
    const auto p = makeFilledPreset(description.get());
    EXPECT_TRUE(p->errorReports().isEmpty());
    // Raw writes bypass the rules and the clamp.
    EXPECT_TRUE(p->writeValuesRaw(
        TIBAddr::fromString(u"/device/output[1]/eq[1]/gain, /device/input[2]/gain"), 50.0));
    EXPECT_FALSE(p->writeValuesRaw(TIBAddr::fromString(u"/device/input[2]/gain"), 50.0));
    const QList<PresetErrorReport> reports = p->errorReports();
    ASSERT_EQ(reports.size(), 2);
    EXPECT_EQ(reports.at(0), (PresetErrorReport{0, {addr("/device/input[2]/gain")}}));
    EXPECT_EQ(reports.at(1), (PresetErrorReport{0, {addr("/device/output[1]/eq[1]/gain")}}));
}

TEST_F(DPresetTest, copyStateFromIsOneWholesaleChange)
{
    const auto source = makeFilledPreset(description.get());
    auto sourceContext = std::make_shared<FakeContext>();
    source->setContext(sourceContext);
    source->setPresetTypeId(PresetTypeId{6500});
    DPreset target(description.get());
    auto ownContext = std::make_shared<FakeContext>();
    target.setContext(ownContext);
    SignalLog log(target);

    target.copyStateFrom(*source, true);
    EXPECT_EQ(log.entries(), (QStringList{"aboutToChange", "changed"}));
    EXPECT_EQ(target.context(), ownContext);
    EXPECT_EQ(target.presetTypeId(), PresetTypeId{6500});
    const QList<TreeItem *> items = source->itemsForAddress(TIBAddr::fromString(
        u"/device/output[*]/gain, /device/output[*]/eq[*]/frequency, /device/name"));
    for (const TreeItem *item : items) {
        SCOPED_TRACE(item->addressInPreset().toString().toStdString());
        EXPECT_EQ(target.readValue(item->addressInPreset()), item->value());
    }
    EXPECT_EQ(target.routingMatrix()->routingItem(2, 1),
              source->routingMatrix()->routingItem(2, 1));

    target.copyStateFrom(*source, false);
    EXPECT_EQ(target.context(), sourceContext);
    log.clear();
    sourceContext->announce();
    EXPECT_EQ(log.entries(), QStringList{"value /context[0]/inputs[0]"});
    // The previous context is no longer forwarded.
    ownContext->announce();
    EXPECT_EQ(log.entries().size(), 1);
}

TEST_F(DPresetTest, copyStateFromAnotherDescriptionRebuildsTheTree)
{
    CouplingDescription coupling;
    const auto source = makeFilledPreset(&coupling);
    DPreset target(description.get());
    target.copyStateFrom(*source, false);
    EXPECT_EQ(target.presetDescription(), &coupling);
    EXPECT_EQ(target.rootItem()->description(), coupling.itemDescriptionByXmlTag("configuration"));
    SignalLog log(target);
    target.writeValue(addr("/device/output[1]/gain"), 1.0, true);
    EXPECT_EQ(log.entries().size(), 3) << "signals of the new root reach the preset, once";
}

TEST_F(DPresetTest, cloneIsIndependentAndSharesTheContextSilently)
{
    const auto source = makeFilledPreset(description.get());
    auto context = std::make_shared<FakeContext>();
    source->setContext(context);
    source->setPresetTypeId(PresetTypeId{250});
    const std::unique_ptr<DPreset> copy = source->clone();
    EXPECT_EQ(copy->parent(), nullptr);
    EXPECT_EQ(copy->presetTypeId(), PresetTypeId{250});
    EXPECT_EQ(copy->context(), context);
    EXPECT_EQ(copy->readValue(addr("/device/output[1]/eq[1]/frequency")), QVariant(250.0));
    EXPECT_EQ(copy->readValue(addr("/device/name")), QVariant(QStringLiteral("Left")));
    EXPECT_EQ(copy->routingMatrix()->routingItem(2, 1), (RoutingItem{true, false, -3, 0.001}));

    SignalLog sourceLog(*source);
    SignalLog copyLog(*copy);
    copy->writeValue(addr("/device/output[1]/gain"), 3.0, true);
    copy->routingMatrix()->setGain(0, 0, 5);
    EXPECT_EQ(source->readValue(addr("/device/output[1]/gain")), QVariant(-6.0));
    EXPECT_EQ(copyLog.entries().size(), 2);
    context->announce();
    EXPECT_EQ(sourceLog.entries(), QStringList{"value /context[0]/inputs[0]"});
    EXPECT_EQ(copyLog.entries().size(), 2) << "a clone forwards the context only after setContext";
}

TEST_F(DPresetTest, replacingTheDeviceItemCorrectsItsStructure)
{
    const auto p = makeFilledPreset(description.get());
    SignalLog log(*p);
    // A device from an older file: two outputs, the second without its mandatory children.
    auto device = std::make_unique<TreeItem>(
        description->itemDescriptionByXmlTag("device"), false, nullptr);
    device->addChildInternal(
        std::make_unique<TreeItem>(description->itemDescriptionByXmlTag("output"), true, nullptr));
    device->addChildInternal(
        std::make_unique<TreeItem>(description->itemDescriptionByXmlTag("output"), false, nullptr));
    p->replaceDeviceItem(std::move(device));
    EXPECT_EQ(log.entries(), (QStringList{"aboutToChange", "changed"}));
    EXPECT_TRUE(p->hasAddress(addr("/device/output[1]/filtertype")));
    EXPECT_TRUE(p->hasAddress(addr("/device/name")));
    EXPECT_EQ(p->routingMatrix()->inputCount(), 1);
    EXPECT_EQ(p->routingMatrix()->outputCount(), 2);
    EXPECT_EQ(p->rootItem()->childCountByXmlTag(u"device"), 1);
}

TEST_F(DPresetTest, switchingTheDescriptionStartsFromItsDefaults)
{
    const auto p = makeFilledPreset(description.get());
    CouplingDescription coupling;
    SignalLog log(*p);
    p->switchPresetDescription(&coupling, PresetTypeId{4000});
    EXPECT_EQ(log.entries(), (QStringList{"aboutToChange", "changed"}));
    EXPECT_EQ(p->presetTypeId(), PresetTypeId{4000});
    EXPECT_EQ(p->nChildren(addr("/device"), "output"), 1);
    EXPECT_EQ(p->routingMatrix()->outputCount(), 1);
    log.clear();
    p->routingMatrix()->setGain(0, 0, 2);
    EXPECT_EQ(log.entries(), QStringList{"value /matrix[0]/input[0]/output[0]/matrix[0]"})
        << "the routing handler stays connected once";
}
