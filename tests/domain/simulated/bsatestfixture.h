#pragma once

#include <base/binary/binaryconverter.h>
#include <base/device/tdevicedata.h>
#include <base/presettree/dpreset.h>
#include <base/presettree/treeitem.h>
#include <base/protocol/basicheader.h>
#include <base/protocol/commands/v2devicecommandfactory.h>
#include <domain/simulated/bsamockdevice.h>
#include <domain/simulated/modelinfoextension.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <tests/domain/config/shippedrepotest.h>

namespace ZkTest {

// A beam-steering loudspeaker on the shipped definitions, with an empty live preset as the
// factory leaves it.
class BsaDeviceTest : public ShippedRepoTest
{
protected:
    using Index = Lzk::PresetInfoList::Index;
    static constexpr Lzk::PresetTypeId bsaPresetType{252};
    static constexpr quint8 bsaVendor = 0x1D;

    static Lzk::DeviceData bsaData(quint8 vendor = bsaVendor)
    {
        Lzk::tDeviceData record;
        record.deviceTypeId = 273;
        record.vendorId = vendor;
        record.nComponentsClaimed = 1;
        record.firmwareVersion = 0x01020300;
        const QByteArray name("Beam One");
        std::copy(name.cbegin(), name.cend(), record.name.begin());
        return Lzk::DeviceData(record);
    }

    // A device of the vendor whose model information carries the model id.
    static std::unique_ptr<Lzl::BsaMockDevice> makeDevice(quint8 vendor = bsaVendor,
                                                          std::optional<quint16> modelId = {})
    {
        auto device = std::make_unique<Lzl::BsaMockDevice>(bsaData(vendor), s_repo, 0xB5A00001);
        device->setAnswerDelay(0);
        const auto empty = s_repo->createEmptyPresetUP(bsaPresetType);
        device->setLivePreset(empty.get());
        if (modelId)
            device->setDeviceDataExtension(Lzk::DeviceDataExtension(
                {Lzl::buildModelInfoExtension(QStringLiteral("Beam"), *modelId, {}, {})}));
        return device;
    }

    // A named preset; with a spec, its component spec carries it at component index idx.
    static std::unique_ptr<Lzk::DPreset> makePreset(const QString &name,
                                                    std::optional<Lzk::DeviceSpecMini> spec = {},
                                                    int componentIdx = 0,
                                                    int nOutputs = 1)
    {
        auto preset = s_repo->createEmptyPresetUP(bsaPresetType);
        preset->setNChildren(Lzk::TIAddr{"device"}, QStringLiteral("output"), nOutputs);
        preset->deviceItem()->setChildData(u"name", name);
        if (spec) {
            Lzk::TreeItem *item = preset->deviceItem()->child(u"component-spec-mini", 0);
            item->setChildData(u"vendor-id", Lzk::toInt(spec->vendorId));
            item->setChildData(u"device-type-id", Lzk::toInt(spec->deviceTypeId));
            item->resizeChildArray(QStringLiteral("model-id"), int(spec->modelIds.size()));
            for (int i = 0; i < spec->modelIds.size(); ++i)
                item->child(u"model-id", i)->setData(int(spec->modelIds.at(i)));
            item->setChildData(u"component-idx", componentIdx);
        }
        return preset;
    }

    static QByteArray imageOf(const Lzl::BsaMockDevice &device, const QString &name)
    {
        return device.binaryConverter()->convertPresetToBinary(*makePreset(name));
    }

    static QString liveName(const Lzl::BsaMockDevice &device)
    {
        return device.livePreset()->deviceItem()->childData(u"name", 0).toString();
    }

    // A version-2 message as the host would build it, straight to the device.
    static Lzk::DeviceCommand command(Lzk::V2MsgType type,
                                      bool request,
                                      const QByteArray &payload,
                                      const QByteArray &blockData = {})
    {
        Lzk::BasicHeader header;
        header.setMsgType(Lzk::BasicHeader::MsgType(type));
        header.setFlag(Lzk::BasicHeader::StatusBit::EXP, true);
        header.setFlag(Lzk::BasicHeader::StatusBit::REQ, request);
        header.addByteArray(payload);
        const Lzk::V2DeviceCommandFactory factory(Lzk::ConnectionInfo(), 1, 1);
        return factory.fromBasicHeader(header, blockData);
    }

    // The device error code a command is refused with; nothing when it is answered.
    static std::optional<Lzk::DeviceError::ErrCode> refusal(Lzl::BsaMockDevice &device,
                                                            const Lzk::DeviceCommand &cmd)
    {
        try {
            device.executeCmd(cmd);
        } catch (const Lzk::MockDeviceError &e) {
            return e.error().code;
        }
        return std::nullopt;
    }
};

} // namespace ZkTest
