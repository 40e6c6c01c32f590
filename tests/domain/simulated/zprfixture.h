#pragma once

#include <base/binary/binaryconverter.h>
#include <base/device/devicedata.h>
#include <base/device/idtables.h>
#include <base/devices/mockdevice.h>
#include <base/presettree/dpreset.h>
#include <base/protocol/basicheader.h>
#include <base/protocol/devicecommand.h>
#include <base/requests/abstractrequest.h>
#include <domain/simulated/zprmockdevice.h>
#include <domain/userpresets/pup.h>

#include <QCoreApplication>
#include <QTest>

#include <memory>
#include <optional>
#include <tests/base/devices/requestwatch.h>
#include <tests/base/devices/testdevices.h>
#include <tests/domain/config/shippedrepotest.h>

namespace ZprTest {

constexpr quint16 zprDeviceType = 135;
constexpr quint32 zprUniqueId = 0xFFFF0000;

// How a host request ended, with the device error of a refusal.
struct Ending
{
    bool finished = false;
    std::optional<Lzk::AbstractRequest::FailureReason> failure;
    Lzk::DeviceError::ErrCode error = Lzk::DeviceError::ErrCode::NO_ERROR_CODE;
};

inline Ending runRequest(Lzk::AbstractRequest *request, int timeoutMs = 5000)
{
    auto ending = std::make_shared<Ending>();
    auto ended = std::make_shared<bool>(false);
    QObject::connect(request, &Lzk::AbstractRequest::finished, request, [ending, ended] {
        ending->finished = true;
        *ended = true;
    });
    QObject::connect(request,
                     &Lzk::AbstractRequest::failed,
                     request,
                     [ending, ended, request](Lzk::AbstractRequest::FailureReason reason) {
                         ending->failure = reason;
                         ending->error = request->error().code;
                         *ended = true;
                     });
    EXPECT_TRUE(QTest::qWaitFor([ended] { return *ended; }, timeoutMs));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return *ending;
}

// A ZPR module on the shipped definitions, answering at once, with a live preset of two
// inputs and four outputs.
class ZprDeviceTest : public ShippedRepoTest
{
protected:
    using Index = Lzk::PresetInfoList::Index;
    using ErrCode = Lzk::DeviceError::ErrCode;

    ZprDeviceTest()
        : device(std::make_unique<Lzl::ZprMockDevice>(
            Lzk::DeviceData(ZkTest::makeRecord(QStringLiteral("Zpr"), zprDeviceType)),
            s_repo,
            zprUniqueId))
    {
        device->setAnswerDelay(0);
        const auto live = basePreset(QStringLiteral("Live"), 2, 4);
        device->setLivePreset(live.get());
    }
    ~ZprDeviceTest() override
    {
        ZkTest::settle();
        device.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static std::unique_ptr<Lzk::DPreset> basePreset(const QString &name, int nInputs, int nOutputs)
    {
        auto preset = s_repo->createEmptyPresetUP(Lzk::PresetTypes::Zpr);
        preset->setNChildren(Lzk::TIAddr{"device"}, QStringLiteral("input"), nInputs);
        preset->setNChildren(Lzk::TIAddr{"device"}, QStringLiteral("output"), nOutputs);
        preset->writeValue(Lzk::TIAddr{"device", "name"}, name, false);
        return preset;
    }

    static std::unique_ptr<Lzk::DPreset>
    userPresetOn(const Lzk::DPreset &base, int baseNumber, const QString &name)
    {
        auto user = s_repo->createEmptyPresetUP(Lzk::PresetTypes::ZprUser);
        Lzl::Pup::adaptStructureToBasePreset(user.get(), &base);
        Lzl::Pup::restoreDefaultValues(user.get(), &base);
        Lzl::Pup::setPresetReference(user.get(), QStringLiteral("base"), baseNumber);
        user->writeValue(Lzk::TIAddr{"device", "name"}, name, false);
        return user;
    }

    QByteArray imageOf(const Lzk::DPreset &preset) const
    {
        return device->binaryConverter()->convertPresetToBinary(preset);
    }

    // A version-2 command as the host's factory lays it out.
    static Lzk::DeviceCommand
    command(int type, bool request, const QByteArray &payload, const QByteArray &block = {})
    {
        auto header = std::make_shared<Lzk::BasicHeader>();
        header->setMsgType(Lzk::BasicHeader::MsgType(type));
        header->setFlag(Lzk::BasicHeader::StatusBit::EXP, true);
        header->setFlag(Lzk::BasicHeader::StatusBit::REQ, request);
        header->addByteArray(payload);
        return Lzk::DeviceCommand({}, header, block);
    }

    static QByteArray bytes(std::initializer_list<int> values)
    {
        QByteArray out;
        for (const int v : values)
            out.append(char(v));
        return out;
    }

    // The device error a command is refused with; nothing when it is answered.
    std::optional<ErrCode> refusal(const Lzk::DeviceCommand &cmd)
    {
        try {
            device->executeCmd(cmd);
        } catch (const Lzk::MockDeviceError &e) {
            return e.error().code;
        }
        return std::nullopt;
    }

    std::pair<Lzk::AbstractHeaderPtr, QByteArray> answer(const Lzk::DeviceCommand &cmd)
    {
        return device->executeCmd(cmd);
    }

    QByteArray activeWord()
    {
        return answer(command(4, true, bytes({0, 0, 0, 0}))).first->msgData();
    }

    std::unique_ptr<Lzl::ZprMockDevice> device;
};

} // namespace ZprTest
