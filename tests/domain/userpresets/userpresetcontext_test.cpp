#include "userpresetfixture.h"

#include <base/device/deviceenums.h>

#include <gtest/gtest.h>

#include <QPointer>
#include <QSignalSpy>

#include <tests/support/qstringprinter.h>

namespace {

using Lzk::DeviceSpecMini;
using Lzk::DeviceTypeId;
using Lzk::TIAddr;
using Lzl::UserPresetContext;

QStringList announced(const QSignalSpy &spy)
{
    QStringList addresses;
    for (const QList<QVariant> &args : spy)
        addresses << args.at(0).value<TIAddr>().toString();
    return addresses;
}

class UserPresetContextTest : public UserPresetFixture
{
protected:
    // A base preset of three inputs with the given input types.
    static std::unique_ptr<Lzk::DPreset> baseWithInputs(const QList<int> &types)
    {
        auto base = basePreset(int(types.size()), 1);
        for (int i = 0; i < types.size(); ++i)
            base->writeValue(TIAddr{"device", "input", i, "inputtype"}, types.at(i), false);
        return base;
    }
};

TEST_F(UserPresetContextTest, answersNothingWithoutBasePreset)
{
    UserPresetContext context;
    context.setDeviceSpecMini(DeviceSpecMini{Lzk::VendorId{4}, DeviceTypeId{176}});
    for (const TIAddr &address : {UserPresetContext::basePresetAddr(),
                                  UserPresetContext::inputTypesAddr(),
                                  UserPresetContext::userAmpAddr(),
                                  TIAddr{"context", "base-preset", "device", "name"}}) {
        SCOPED_TRACE(address.toString().toStdString());
        EXPECT_FALSE(context.hasAddress(address));
        EXPECT_FALSE(context.readValue(address).isValid());
    }
}

TEST_F(UserPresetContextTest, userPresetReadsTheBasePresetThroughItsContext)
{
    auto user = emptyPreset(Lzk::PresetTypes::ZprUser);
    auto context = std::make_shared<UserPresetContext>();
    user->setContext(context);
    context->setBasePreset(baseWithInputs({3, 7, 10}));
    const Lzk::DPreset *base = context->basePreset();

    EXPECT_TRUE(user->hasAddress(TIAddr{"context", "base-preset"}));
    EXPECT_EQ(user->readValue(TIAddr{"context", "base-preset"}).value<QObject *>(), base);
    EXPECT_EQ(user->readValue(TIAddr{"context", "base-preset", "device", "name"}).toString(),
              QStringLiteral("Base"));
    EXPECT_TRUE(user->hasAddress(TIAddr{"context", "base-preset", "device", "input", 2}));
    EXPECT_FALSE(user->hasAddress(TIAddr{"context", "base-preset", "device", "input", 3}));
    EXPECT_FALSE(user->hasAddress(TIAddr{"context", "base-preset", 1, "device", "name"}));
    EXPECT_EQ(user->readValue(TIAddr{"context", "input-types"}).value<QList<Lzk::Inputtype>>(),
              (QList<Lzk::Inputtype>{
                  Lzk::Inputtype::Analog1, Lzk::Inputtype::Aes1, Lzk::Inputtype::Dante1}));
    EXPECT_FALSE(user->readValue(TIAddr{"context", "unknown"}).isValid());
}

TEST_F(UserPresetContextTest, newBasePresetIsAnnouncedAndReplacesTheOldOne)
{
    UserPresetContext context;
    QSignalSpy spy(&context, &Lzk::PresetContext::valueChanged);
    context.setBasePreset(baseWithInputs({3}));
    QPointer<const Lzk::DPreset> first = context.basePreset();
    // An equal preset is announced all the same.
    context.setBasePreset(baseWithInputs({3}));
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(announced(spy).join(u' '),
              QStringLiteral("/context[0]/base-preset[0] /context[0]/input-types[0] "
                             "/context[0]/base-preset[0] /context[0]/input-types[0]"));

    spy.clear();
    context.setBasePreset(nullptr);
    EXPECT_EQ(spy.count(), 2);
    EXPECT_FALSE(context.hasAddress(UserPresetContext::basePresetAddr()));
}

TEST_F(UserPresetContextTest, deviceSpecIsAnnouncedOnlyWhenItChanges)
{
    UserPresetContext context;
    context.setBasePreset(baseWithInputs({3}));
    QSignalSpy spy(&context, &Lzk::PresetContext::valueChanged);
    context.setDeviceSpecMini(DeviceSpecMini());
    EXPECT_EQ(spy.count(), 0);

    // A type without amplifier table is a user amplifier; a DSP amplifier is not.
    EXPECT_TRUE(context.readValue(UserPresetContext::userAmpAddr()).toBool());
    const DeviceSpecMini amp{Lzk::VendorId{4}, DeviceTypeId{176}};
    context.setDeviceSpecMini(amp);
    EXPECT_EQ(announced(spy), QStringList{QStringLiteral("/context[0]/user-amp[0]")});
    EXPECT_EQ(context.deviceSpecMini(), amp);
    EXPECT_FALSE(context.readValue(UserPresetContext::userAmpAddr()).toBool());
    context.setDeviceSpecMini(amp);
    EXPECT_EQ(spy.count(), 1);
}

} // namespace
