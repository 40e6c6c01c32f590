#include "bsatestfixture.h"

#include <base/binary/binaryconverter.h>
#include <base/binary/binaryerrors.h>
#include <base/core/recordcodec.h>
#include <base/device/modelinfo.h>
#include <base/devices/presetlistsyncer.h>
#include <base/presetlists/presetmaprecords.h>

#include <QSignalSpy>

namespace {

using Lzk::PresetInfoList;
using Index = PresetInfoList::Index;
using Encoder = Lzl::BsaMockDevice::EncoderIdx;

// The record types of a block, in order.
QList<int> recordTypes(const QByteArray &block)
{
    QList<int> types;
    for (qsizetype pos = 0; pos + 2 <= block.size() && block.at(pos + 1) != 0;
         pos += quint8(block.at(pos + 1)))
        types.append(quint8(block.at(pos)));
    return types;
}

// n assignments; assignment k (from 0) names preset k % 200 of bank 1 + k / 200.
QByteArray assignments(int n)
{
    QByteArray data;
    for (int k = 0; k < n; ++k) {
        Lzk::tPresetMappingEncoderAssignment record;
        record.idx = quint8(k % 200);
        record.bank = quint8(1 + k / 200);
        record.xmlChecksum = quint32(k);
        data += Lzk::recordBytes(record);
    }
    return data;
}

QByteArray word(quint8 flags)
{
    return QByteArray(1, char(flags)) + QByteArray(3, '\0');
}

class BsaMockDeviceState : public ZkTest::BsaDeviceTest
{
protected:
    static QString emptyName()
    {
        return s_repo->createEmptyPresetUP(bsaPresetType)
            ->deviceItem()
            ->childData(u"name", 0)
            .toString();
    }
};

TEST_F(BsaMockDeviceState, newDeviceListsNothingAndCarriesItsThreeExtensionRecords)
{
    const auto device = makeDevice();
    EXPECT_TRUE(device->presetList().data().isEmpty());
    EXPECT_FALSE(device->liveImage().isEmpty()); // the live slot exists but is not listed
    EXPECT_EQ(device->encoderIdx(), Encoder(0, 0));
    EXPECT_EQ(device->mappingInfo(), 0xFF);
    EXPECT_FALSE(device->isLiveModified());
    EXPECT_EQ(device->uniqueId(), 0xB5A00001u);

    const Lzk::DeviceDataExtension extension = device->deviceDataExtension();
    ASSERT_EQ(extension.componentCount(), 1);
    EXPECT_EQ(recordTypes(extension.blocks().first()), (QList<int>{8, 4, 13}));
    EXPECT_EQ(extension.blocks().first().size(), 66 + 50 + 18);
    EXPECT_EQ(Lzk::modelName(extension, 0), "Virtual Device");
    EXPECT_EQ(Lzk::modelId(extension, 0), Lzk::noModelId);
}

TEST_F(BsaMockDeviceState, listIsOrderedByUserFlagBankAndNumberWithSizesNamesAndCompatibility)
{
    const auto device = makeDevice(bsaVendor, 2);
    const Lzk::DeviceSpecMini own = device->deviceSpecMini();
    ASSERT_EQ(own.modelIds, (QList<quint16>{2}));
    const Lzk::BinaryConverter &converter = *device->binaryConverter();

    const QByteArray matching = converter.convertPresetToBinary(*makePreset("Matching", own));
    const QByteArray otherModel = converter.convertPresetToBinary(
        *makePreset("Other model", Lzk::DeviceSpecMini(own.vendorId, own.deviceTypeId, {3})));
    const QByteArray otherType = converter.convertPresetToBinary(
        *makePreset("Other type", Lzk::DeviceSpecMini(own.vendorId, Lzk::DeviceTypeId{257}, {1})));
    const QByteArray noSpec = converter.convertPresetToBinary(*makePreset("No spec", {}, 0, 3));

    device->setPreset({3, false, 0}, otherModel);
    device->setPreset({1, false, 2}, otherType);
    device->setPreset({0, false, 0}, matching);
    device->setPreset({4, true, 0}, noSpec);

    const QList<PresetInfoList::UniversalPresetInfo> &list = device->presetList().data();
    ASSERT_EQ(list.size(), 4);
    const Index order[] = {{0, false, 0}, {3, false, 0}, {1, false, 2}, {4, true, 0}};
    const char *names[] = {"Matching", "Other model", "Other type", "No spec"};
    const PresetInfoList::CompatibilityState compat[] = {PresetInfoList::Compatible,
                                                         PresetInfoList::Incompatible,
                                                         PresetInfoList::Incompatible,
                                                         PresetInfoList::NotReported};
    const QByteArray *images[] = {&matching, &otherModel, &otherType, &noSpec};
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(list.at(row).idx, order[row]);
        EXPECT_EQ(list.at(row).name, QString::fromLatin1(names[row]));
        EXPECT_EQ(list.at(row).compatState, compat[row]);
        EXPECT_EQ(list.at(row).dataSize, images[row]->size());
    }
    EXPECT_EQ(device->presetList().headerValue(), -1);
}

TEST_F(BsaMockDeviceState, encoderPositionSelectsFromTheBlockOfTheModel)
{
    struct Case
    {
        const char *what;
        quint8 vendor;
        quint16 model;
        Encoder position;
        Index expected;
    };
    // Assignment 229 (from 1) is number 228: preset 28 of bank 2.
    const Case cases[] = {
        {"model 2 at (0, 3)", bsaVendor, 2, {0, 3}, {28, false, 2}},
        {"model 2 beyond the mapping", bsaVendor, 2, {5, 0}, PresetInfoList::ActiveIndex},
        {"model 1 at (0, 3)", bsaVendor, 1, {0, 3}, {3, false, 1}},
        {"model 1 at (14, 14)", bsaVendor, 1, {14, 14}, {24, false, 2}},
        {"model outside the table", bsaVendor, 7, {0, 3}, PresetInfoList::ActiveIndex},
        {"other vendor", 0x31, 2, {0, 3}, PresetInfoList::ActiveIndex},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto device = makeDevice(c.vendor, c.model);
        device->processPresetReorderCmd(word(0x08), assignments(300));
        ASSERT_EQ(device->presetMapping().size(), 300);
        device->setEncoderIdx(c.position);
        EXPECT_EQ(device->encoderPresetIdx(), c.expected);
    }
}

TEST_F(BsaMockDeviceState, mappingWritesTakeWholeAssignmentsAndTheOptionalHead)
{
    const auto device = makeDevice(bsaVendor, 1);
    QByteArray head = QByteArray::fromHex("04070000");
    device->processPresetReorderCmd(word(0x48), head + assignments(2) + "xy");
    ASSERT_EQ(device->presetMapping().size(), 2);
    EXPECT_EQ(device->mappingInfo(), 7);
    EXPECT_EQ(device->presetMapping().at(1).presetIdx, (Index{1, false, 1}));
    EXPECT_EQ(device->presetMapping().at(1).encoderIdx, Encoder(0, 1));
    EXPECT_EQ(device->presetMapping().at(1).deviceSpecId, 1);

    // Without the head the information is reset.
    device->processPresetReorderCmd(word(0x08), assignments(1));
    EXPECT_EQ(device->mappingInfo(), 0xFF);
    EXPECT_EQ(device->presetMapping().size(), 1);

    // Another vendor's mapping never selects: every entry at (0, 0) with value 0.
    const auto other = makeDevice(0x31, 1);
    other->processPresetReorderCmd(word(0x08), assignments(3));
    ASSERT_EQ(other->presetMapping().size(), 3);
    for (const Lzk::DevicePresetMapEntry &entry : other->presetMapping()) {
        EXPECT_EQ(entry.encoderIdx, Encoder(0, 0));
        EXPECT_EQ(entry.deviceSpecId, 0);
    }
    EXPECT_EQ(other->encoderPresetIdx(), PresetInfoList::ActiveIndex);
}

TEST_F(BsaMockDeviceState, fallbackMapWritesAndTheirShortHead)
{
    const auto device = makeDevice();
    Lzk::tFallbackMappingAssignment record;
    record.idx = 4;
    record.bank = 1;
    record.modelIds = {2, 3};
    record.fallbackIdx = 9;
    record.fallbackBank = 1;
    const QByteArray two = Lzk::recordBytes(record) + Lzk::recordBytes(record);

    device->processPresetReorderCmd(word(0x28), two + "rest");
    ASSERT_EQ(device->fallbackMap().size(), 2);
    EXPECT_EQ(device->fallbackMap().at(0).presetIdx, (Index{4, false, 1}));
    EXPECT_EQ(device->fallbackMap().at(0).modelIds, (QList<quint16>{2, 3}));
    EXPECT_EQ(device->fallbackMap().at(0).fallbackIdx, (Index{9, false, 1}));

    EXPECT_THROW(device->processPresetReorderCmd(word(0x68), "abc"), Lzk::SplitOffParseFailed);
    EXPECT_EQ(device->fallbackMap().size(), 2);
    EXPECT_THROW(device->processPresetReorderCmd(word(0x48), "abc"), Lzk::SplitOffParseFailed);
    EXPECT_TRUE(device->presetMapping().isEmpty());

    // A reorder request is not implemented.
    try {
        device->processPresetReorderCmd(word(0x00), {});
        ADD_FAILURE() << "reorder accepted";
    } catch (const Lzk::MockDeviceError &e) {
        EXPECT_EQ(e.error().code, Lzk::DeviceError::ErrCode::INTERNAL);
    }
}

TEST_F(BsaMockDeviceState, encoderFollowsOnlyWhileTheActivePresetIsInABank)
{
    const auto device = makeDevice(bsaVendor, 1);
    device->setPreset({7, false, 0}, imageOf(*device, "Seven"));
    device->setPreset({1, false, 1}, imageOf(*device, "Bank one"));
    device->setPreset({16, false, 1}, imageOf(*device, "Encoder"));
    device->processPresetReorderCmd(word(0x08), assignments(20));

    device->setActivePresetIdx_({7, false, 0});
    device->updateActivePreset();
    device->setEncoderIdx({1, 1});
    EXPECT_EQ(device->encoderIdx(), Encoder(1, 1));
    EXPECT_EQ(device->activePresetIdx_(), (Index{7, false, 0}));
    EXPECT_EQ(liveName(*device), "Seven");

    device->setActivePresetIdx_({1, false, 1});
    device->updateActivePreset();
    device->setEncoderIdx({1, 1}); // assignment 16
    EXPECT_EQ(device->activePresetIdx_(), (Index{16, false, 1}));
    EXPECT_EQ(liveName(*device), "Encoder");
    EXPECT_EQ(device->liveImage(), device->responsePreset({16, false, 1}));
}

TEST_F(BsaMockDeviceState, encoderSelectingAnEmptySlotLeavesActivePresetAndLiveSlot)
{
    const auto device = makeDevice(bsaVendor, 1);
    device->setPreset({1, false, 1}, imageOf(*device, "Bank one"));
    device->processPresetReorderCmd(word(0x08), assignments(20));
    device->setActivePresetIdx_({1, false, 1});
    device->updateActivePreset();
    const QByteArray live = device->liveImage();

    device->setEncoderIdx({0, 5}); // preset 5 of bank 1: nothing stored there
    EXPECT_EQ(device->encoderIdx(), Encoder(0, 5));
    EXPECT_EQ(device->activePresetIdx_(), (Index{1, false, 1}));
    EXPECT_EQ(device->liveImage(), live);
    EXPECT_EQ(liveName(*device), "Bank one");

    device->setActivePresetIdx_({9, false, 0});
    EXPECT_THROW(device->updateActivePreset(), Lzk::MockDeviceError);
    EXPECT_EQ(device->liveImage(), live);
}

TEST_F(BsaMockDeviceState, extensionWriteReplacesOnlyTheRecordsItCarries)
{
    const auto device = makeDevice();
    const QByteArray before = device->deviceDataExtension().blocks().first();
    QSignalSpy changed(device.get(), &Lzk::Device::deviceDataChanged);

    QByteArray payload = QByteArray::fromHex("0100");
    payload += Lzl::buildModelInfoExtension(QStringLiteral("Line Beam"), 2, {}, {});
    device->setDeviceData(payload);
    EXPECT_EQ(changed.count(), 1);

    const QByteArray after = device->deviceDataExtension().blocks().first();
    EXPECT_EQ(Lzk::modelName(device->deviceDataExtension(), 0), "Line Beam");
    EXPECT_EQ(Lzk::modelId(device->deviceDataExtension(), 0), 2);
    EXPECT_EQ(after.first(66), before.first(66)); // input selection
    EXPECT_EQ(after.last(18), before.last(18));   // pilot tone
    EXPECT_EQ(device->deviceSpecMini().modelIds, (QList<quint16>{2}));

    // A short model record is padded, and the block stays walkable.
    QByteArray shortRecord = Lzl::buildModelInfoExtension(QStringLiteral("Tiny"), 3, {}, {});
    shortRecord.truncate(28);
    shortRecord[1] = char(28);
    device->setDeviceData(QByteArray::fromHex("0100") + shortRecord);
    const QByteArray padded = device->deviceDataExtension().blocks().first();
    EXPECT_EQ(recordTypes(padded), (QList<int>{8, 4, 13}));
    EXPECT_EQ(Lzk::modelName(device->deviceDataExtension(), 0), "Tiny");
    EXPECT_EQ(Lzk::modelId(device->deviceDataExtension(), 0), 3);
}

TEST_F(BsaMockDeviceState, deviceDataWriteReplacesTheRecord)
{
    const auto device = makeDevice();
    Lzk::tDeviceData record = bsaData().data();
    record.serial = 4711;
    device->setDeviceData(QByteArray(2, '\0') + record.toBytes());
    EXPECT_EQ(device->deviceData().serial(), 4711);
    EXPECT_EQ(device->deviceDataExtension().blocks().first().size(), 134);

    // Reading past the end is refused.
    EXPECT_THROW(device->setDeviceData(QByteArray(2, '\0') + record.toBytes().first(40)),
                 Lzk::MockDeviceError);
    EXPECT_THROW(device->setDeviceData(QByteArray(1, '\0')), Lzk::MockDeviceError);
    EXPECT_EQ(device->deviceData().serial(), 4711);
}

TEST_F(BsaMockDeviceState, resetEmptiesTheStoreAndKeepsMappingFallbackAndEncoder)
{
    const auto device = makeDevice(bsaVendor, 1);
    device->setPreset({0, false, 0}, imageOf(*device, "Zero"));
    device->setPreset({2, false, 1}, imageOf(*device, "Two"));
    device->processPresetReorderCmd(word(0x48), QByteArray::fromHex("04050000") + assignments(4));
    device->processPresetReorderCmd(word(0x28), QByteArray(24, '\1'));
    device->setEncoderIdx({0, 2});
    device->setActivePresetIdx_({2, false, 1});
    device->updateActivePreset();
    ASSERT_EQ(liveName(*device), "Two");

    device->resetDevice();
    EXPECT_TRUE(device->presetList().data().isEmpty());
    EXPECT_TRUE(device->responsePreset({2, false, 1}).isEmpty());
    EXPECT_EQ(liveName(*device), emptyName()); // a new empty live preset
    EXPECT_EQ(device->presetMapping().size(), 4);
    EXPECT_EQ(device->mappingInfo(), 5);
    EXPECT_EQ(device->fallbackMap().size(), 1);
    EXPECT_EQ(device->encoderIdx(), Encoder(0, 2));
    EXPECT_EQ(device->activePresetIdx_(), (Index{2, false, 1}));
}

TEST_F(BsaMockDeviceState, addPresetTakesTheFirstFreeNumberAndRefusesWhenAllAreTaken)
{
    const auto device = makeDevice();
    const QByteArray image = imageOf(*device, "Filler");
    device->setPreset({0, false, 0}, image);
    device->setPreset({2, false, 0}, image);
    device->setPreset({1, false, 3}, image); // another bank does not count
    EXPECT_EQ(device->addPreset(*makePreset("New")), (Index{1, false, 0}));
    EXPECT_EQ(device->presetList().name(device->presetList().position({1, false, 0})), "New");

    for (int n = 3; n < 255; ++n)
        device->setPreset({quint8(n), false, 0}, image);
    try {
        device->addPreset(*makePreset("One too many"));
        ADD_FAILURE() << "a full store took a preset";
    } catch (const Lzk::MockDeviceError &e) {
        EXPECT_EQ(e.error().code, Lzk::DeviceError::ErrCode::OUT_OF_RESOURCE);
    }
    EXPECT_EQ(liveName(*device), emptyName()); // the live slot was not overwritten
}

TEST_F(BsaMockDeviceState, anImageThatDoesNotDecodeIsNotStored)
{
    const auto device = makeDevice();
    EXPECT_THROW(device->setPreset({1, false, 0}, QByteArray(80, '\x5A')), Lzk::Exception);
    EXPECT_TRUE(device->responsePreset({1, false, 0}).isEmpty());
    EXPECT_TRUE(device->presetList().data().isEmpty());
}

} // namespace
