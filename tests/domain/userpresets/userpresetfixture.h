#pragma once

#include <base/core/firmwareversionnumber.h>
#include <base/device/devicedata.h>
#include <base/device/idtables.h>
#include <base/device/tdevicedata.h>
#include <base/presettree/dpreset.h>
#include <domain/userpresets/pup.h>
#include <domain/userpresets/userpresetcontext.h>

#include <memory>
#include <tests/domain/config/shippedrepotest.h>

// Base presets (6500) and user presets (6501) of the shipped definitions, shaped in code so
// that each test shows the flags it depends on.
class UserPresetFixture : public ShippedRepoTest
{
protected:
    static std::unique_ptr<Lzk::DPreset> emptyPreset(Lzk::PresetTypeId type)
    {
        return s_repo->createEmptyPresetUP(type);
    }

    // A base preset with the given numbers of inputs and outputs and no special item.
    static std::unique_ptr<Lzk::DPreset> basePreset(int nInputs, int nOutputs)
    {
        auto preset = emptyPreset(Lzk::PresetTypes::Zpr);
        preset->setNChildren(Lzk::TIAddr{"device"}, QStringLiteral("input"), nInputs);
        preset->setNChildren(Lzk::TIAddr{"device"}, QStringLiteral("output"), nOutputs);
        preset->writeValue(Lzk::TIAddr{"device", "name"}, QStringLiteral("Base"), false);
        return preset;
    }

    // Gives the channel one item of `tag` per flag, each "is-special" as the flag says.
    static void setSpecials(Lzk::DPreset *preset,
                            const Lzk::TIAddr &channel,
                            const QString &tag,
                            const QList<bool> &special)
    {
        preset->setNChildren(channel, tag, int(special.size()));
        for (int k = 0; k < special.size(); ++k)
            preset->writeValue(Lzk::TIAddr{channel, tag, k, "is-special"}, special.at(k), false);
    }

    // Special filters with these maximum orders on a base channel.
    static void
    setSpecialFilters(Lzk::DPreset *preset, const Lzk::TIAddr &channel, const QList<int> &maxOrders)
    {
        setSpecials(preset, channel, QStringLiteral("filter"), QList<bool>(maxOrders.size(), true));
        for (int k = 0; k < maxOrders.size(); ++k)
            preset->writeValue(
                Lzk::TIAddr{channel, "filter", k, "max-order"}, maxOrders.at(k), false);
    }

    // A user preset shaped after and restored from the base preset, whose context holds a copy
    // of it, as the device sync does it.
    static std::unique_ptr<Lzk::DPreset> userPresetOn(const Lzk::DPreset &base)
    {
        auto user = emptyPreset(Lzk::PresetTypes::ZprUser);
        Lzl::Pup::adaptStructureToBasePreset(user.get(), &base);
        Lzl::Pup::restoreDefaultValues(user.get(), &base);
        auto context = std::make_shared<Lzl::UserPresetContext>();
        context->setBasePreset(base.clone());
        user->setContext(context);
        return user;
    }

    static Lzk::DeviceData device(int type,
                                  const Lzk::FirmwareVersionNumber &firmware = {1, 0, 4, 0})
    {
        Lzk::tDeviceData record;
        record.deviceTypeId = quint16(type);
        record.firmwareVersion = firmware.toUint32();
        record.vendorId = 1;
        return Lzk::DeviceData(record);
    }
};
