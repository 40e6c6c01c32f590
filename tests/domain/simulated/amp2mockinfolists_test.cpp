#include "amp2mockfixture.h"

#include <base/device/idtables.h>
#include <base/devices/infolistrequests.h>
#include <base/presetlists/poweramppresetinfolist.h>
#include <base/presetlists/xoverpresetinfolist.h>
#include <base/protocol/commands/tpresetlibraryversioninfo.h>

#include <gtest/gtest.h>

#include <tests/support/logcapture.h>

namespace {

using Lzl::Amp2MockDevice;
using ZkTest::Amp2MockTest;
using ZkTest::Amp2Sent;
using ErrCode = Lzk::DeviceError::ErrCode;
using FullId = Lzk::XoverPresetInfoList::FullId;

FullId fullId(const char *line, const char *speaker, const char *preset)
{
    return {ZsdId::IdType(QString::fromLatin1(line)),
            ZsdId::IdType(QString::fromLatin1(speaker)),
            ZsdId::IdType(QString::fromLatin1(preset))};
}

QByteArray brandBlock(quint8 tag, const QList<std::pair<QByteArray, QByteArray>> &brands)
{
    QByteArray block;
    block.append(char(tag));
    block.append(char(brands.size()));
    for (const auto &[id, name] : brands) {
        QByteArray entry(42, '\0');
        entry.replace(0, id.size(), id);
        entry.replace(10, name.size(), name);
        block += entry;
    }
    return block;
}

class Amp2MockInfoListTest : public Amp2MockTest
{
protected:
    Amp2Sent writeMapping(quint8 version, const QByteArray &brands)
    {
        Lzk::tPresetLibraryVersionInfo info;
        info.recordSize = 4;
        info.libraryVersion = version;
        return sendCmds([=](const Lzk::AbstractDeviceCommandFactory *f) {
            return f->submitPresetMapping(0, brands, info, false);
        });
    }
};

TEST_F(Amp2MockInfoListTest, fixtureIsSixSpeakerPresetsThatTheListReaderAccepts)
{
    const QByteArray bare = Amp2MockDevice::xoverInfoFixture(false);
    const QByteArray withHeader = Amp2MockDevice::xoverInfoFixture(true);
    EXPECT_EQ(bare.size(), 948);
    EXPECT_EQ(withHeader.size(), 952);
    EXPECT_EQ(withHeader.left(4), QByteArray(4, '\0'));
    EXPECT_EQ(withHeader.mid(4), bare);

    const Lzk::XoverPresetInfoList list(bare, {});
    EXPECT_EQ(list.nPresets(), 6);
    EXPECT_EQ(list.nProductLines(), 3);
    const Lzk::XoverPresetInfoList::Info &twoWay
        = list.info(fullId("mock.sys1", "2way", "default"));
    EXPECT_EQ(twoWay.componentName, QStringLiteral("2Way Speaker"));
    EXPECT_EQ(twoWay.categories, (QList<qint32>{4, 7}));
    EXPECT_EQ(twoWay.addr, (Lzk::PresetAddr{Lzk::PresetInfoList::Index{1, false, 0}}));
    EXPECT_EQ(list.info(fullId("mock.sys3", "bb", "ebp")).presetName,
              QStringLiteral("Extra Bass++"));
    EXPECT_EQ(list.info(fullId("mock.sys3", "fm", "default")).categories, (QList<qint32>{3, 5, 7}));
}

TEST_F(Amp2MockInfoListTest, fixtureDeviceAnswersTheHostsListRequestWithIt)
{
    std::unique_ptr<Amp2MockDevice> fixtureDevice = makeDevice(true);
    auto *read = new Lzk::RetrieveXoverPresetInfoListRequest(fixtureDevice.get());
    int nPresets = -1;
    QObject::connect(read, &Lzk::AbstractRequest::finished, read, [&] {
        nPresets = read->presetInfoList().nPresets();
    });
    ASSERT_TRUE(sendAndWait(read).finished);
    EXPECT_EQ(nPresets, 6);
    ZkTest::settle();
}

TEST_F(Amp2MockInfoListTest, withoutFactoryPresetsBothListsAreTheHeaderAlone)
{
    EXPECT_EQ(device->buildXoverInfos(true), QByteArray(4, '\0'));
    EXPECT_EQ(device->buildXoverInfos(false), QByteArray(4, '\0'));
    EXPECT_EQ(device->buildPowerAmpInfos(), QByteArray(4, '\0'));
}

TEST_F(Amp2MockInfoListTest, mappingWriteSetsVersionAndBrandsWhichAreListedInKeyOrder)
{
    const QByteArray brands = brandBlock(1, {{"zz", "Zed Audio"}, {"aa", "Alpha"}});
    ASSERT_TRUE(writeMapping(7, brands).finished);
    EXPECT_EQ(device->presetLibraryVersion(), 7);
    EXPECT_EQ(device->brandMap().keys(), (QStringList{"aa", "zz"}));

    const QByteArray list = device->buildXoverInfos(true);
    ASSERT_EQ(list.size(), 4 + 2 + 2 * 42);
    EXPECT_EQ(quint8(list[0]), 0x60);
    EXPECT_EQ(list.mid(4, 2), QByteArray::fromHex("0102"));
    EXPECT_EQ(list.mid(6, 42), brandBlock(1, {{"aa", "Alpha"}}).mid(2));
    EXPECT_EQ(list.mid(48, 42), brandBlock(1, {{"zz", "Zed Audio"}}).mid(2));
    // Without the brand request bit the block is left out.
    EXPECT_EQ(device->buildXoverInfos(false), QByteArray(4, '\0'));

    // Version 255 means none: the byte stays.
    ASSERT_TRUE(writeMapping(255, brandBlock(1, {})).finished);
    EXPECT_EQ(device->presetLibraryVersion(), 7);
    EXPECT_TRUE(device->brandMap().isEmpty());

    // The library version reaches the host's preset list read.
    EXPECT_EQ(device->responsePresetList(true, true).mid(4, 4), QByteArray::fromHex("04070000"));
}

TEST_F(Amp2MockInfoListTest, brokenMappingWritesAreRefused)
{
    ASSERT_TRUE(writeMapping(3, brandBlock(1, {{"aa", "Alpha"}})).finished);

    // A wrong block tag clears the map before it is refused.
    const Amp2Sent wrongTag = writeMapping(4, brandBlock(2, {{"bb", "Beta"}}));
    EXPECT_EQ(wrongTag.error.code, ErrCode::BAD_REQUEST);
    EXPECT_TRUE(device->brandMap().isEmpty());

    // An id filling all ten bytes has no terminator.
    const Amp2Sent unterminated = writeMapping(4, brandBlock(1, {{"0123456789", "Full"}}));
    EXPECT_EQ(unterminated.error.code, ErrCode::INTERNAL);

    // Entries cut short.
    const Amp2Sent cut = writeMapping(4, brandBlock(1, {{"cc", "Gamma"}}).left(20));
    EXPECT_EQ(cut.error.code, ErrCode::INTERNAL);

    // A plain reorder is not simulated.
    LogCapture log;
    const Amp2Sent reorder
        = sendRaw(3, false, QByteArray::fromHex("00000000"), QByteArray(2, '\1'));
    EXPECT_EQ(reorder.error.code, ErrCode::INTERNAL);
    EXPECT_TRUE(log.contains(QStringLiteral("Preset reordering not implemented.")));
}

TEST_F(Amp2MockInfoListTest, storedFactoryPresetsAreListedByTheirType)
{
    std::unique_ptr<Lzk::DPreset> speaker = s_repo->createEmptyPresetUP(Lzk::PresetTypes::DaXover);
    Lzk::TreeItem *meta = speaker->deviceItem()->child(u"speaker-meta", 0);
    meta->setChildData(u"product-line-id", QStringLiteral("line"));
    meta->setChildData(u"product-line-name", QStringLiteral("Line"));
    meta->setChildData(u"speaker-component-id", QStringLiteral("top"));
    meta->setChildData(u"speaker-component-name", QStringLiteral("Top Box"));
    meta->setChildData(u"preset-id", QStringLiteral("near"));
    meta->setChildData(u"preset-display-name", QStringLiteral("Near Field"));
    device->setPreset({3, false, 16}, imageOf(*speaker), false);

    std::unique_ptr<Lzk::DPreset> amp = s_repo->createEmptyPresetUP(Lzk::PresetTypes::DaAmp);
    amp->deviceItem()->setChildData(u"amp-id", QStringLiteral("line.pa4"));
    amp->deviceItem()->setChildData(u"name", QStringLiteral("Power Four"));
    device->setPreset({0, false, 20}, imageOf(*amp), false);

    const QByteArray xover = device->buildXoverInfos(false);
    const Lzk::XoverPresetInfoList speakers(xover.mid(4), {});
    ASSERT_EQ(speakers.nPresets(), 1);
    const Lzk::XoverPresetInfoList::Info &info = speakers.info(fullId("line", "top", "near"));
    EXPECT_EQ(info.presetName, QStringLiteral("Near Field"));
    EXPECT_EQ(info.addr, (Lzk::PresetAddr{Lzk::PresetInfoList::Index{3, false, 16}}));

    const QByteArray amps = device->buildPowerAmpInfos();
    const Lzk::PowerAmpPresetInfoList powerAmps(amps.mid(4));
    ASSERT_EQ(powerAmps.nAmps(), 1);
    const auto &ampInfo = powerAmps.info(
        {ZsdId::IdType(QStringLiteral("line")), ZsdId::IdType(QStringLiteral("pa4"))});
    EXPECT_EQ(ampInfo.ampName, QStringLiteral("Power Four"));
}

} // namespace
