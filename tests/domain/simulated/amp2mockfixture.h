#pragma once

#include <base/binary/binaryconverter.h>
#include <base/binary/daglobal/daglobalspecs.h>
#include <base/devices/simplecommandrequest.h>
#include <base/presettree/dpreset.h>
#include <base/protocol/basicheader.h>
#include <base/protocol/commands/abstractdevicecommandfactory.h>
#include <base/protocol/monitoring/monitoringdata.h>
#include <domain/simulated/amp2mockdevice.h>
#include <domain/simulated/amp2presetscheme.h>

#include <QCoreApplication>
#include <QTest>

#include <memory>
#include <tests/base/devices/requestwatch.h>
#include <tests/base/devices/testdevices.h>
#include <tests/domain/config/shippedrepotest.h>

namespace ZkTest {

// How a command sent to the device ended: the device error of a refusal, none otherwise.
struct Amp2Sent
{
    bool finished = false;
    Lzk::DeviceError error;
};

// An Amp2 amplifier of four channels as the factory leaves it: answer delay 0 and an empty
// live preset of its model.
class Amp2MockTest : public ShippedRepoTest
{
protected:
    using Index = Lzk::PresetInfoList::Index;

    Amp2MockTest()
    {
        qRegisterMetaType<Lzk::MonitoringData>();
        device = makeDevice(false);
    }
    ~Amp2MockTest() override
    {
        settle();
        device.reset();
        settle();
    }

    static const Lzk::DeviceSpecMini &spec() { return DAGlobalBin::SpecJX104D(); }

    static Lzk::DeviceData amp2Data()
    {
        Lzk::tDeviceData record = makeRecord(QStringLiteral("Amp2"), 176);
        record.vendorId = quint8(Lzk::toInt(spec().vendorId));
        record.nComponentsClaimed = 1;
        return Lzk::DeviceData(record);
    }

    static std::unique_ptr<Lzl::Amp2MockDevice> makeDevice(bool useFixture)
    {
        auto made = std::make_unique<Lzl::Amp2MockDevice>(
            amp2Data(), s_repo, spec(), 0xFFFF0000, useFixture);
        made->setAnswerDelay(0);
        made->setLivePreset(*Lzl::Amp2::buildEmptyPreset(s_repo, spec()));
        return made;
    }

    // Any command the factory builds, through the communicator.
    Amp2Sent sendCmds(const Lzk::SimpleCommandRequest::CommandBuilder &builder)
    {
        auto *request = new Lzk::SimpleCommandRequest(device.get(), builder);
        Amp2Sent sent;
        QObject::connect(request,
                         &Lzk::AbstractRequest::failed,
                         request,
                         [&sent, request](Lzk::AbstractRequest::FailureReason) {
                             sent.error = request->error();
                         });
        const auto outcome = watch(request);
        request->send();
        sent.finished = waitFor(outcome).finished;
        return sent;
    }

    // A hand-made version-2 message, for what the factory never builds.
    Amp2Sent
    sendRaw(int msgType, bool read, const QByteArray &payload, const QByteArray &block = {})
    {
        return sendCmds([=](const Lzk::AbstractDeviceCommandFactory *) {
            Lzk::BasicHeader header;
            header.setMsgType(Lzk::BasicHeader::MsgType(msgType));
            header.setFlag(Lzk::BasicHeader::StatusBit::EXP, true);
            header.setFlag(Lzk::BasicHeader::StatusBit::REQ, read);
            header.addByteArray(payload);
            if (!block.isEmpty()) {
                header.setFlag(Lzk::BasicHeader::StatusBit::BLS, true);
                header.insertBlockSize(int(block.size()));
            }
            return QList<Lzk::DeviceCommand>{Lzk::DeviceCommand(
                Lzk::ConnectionInfo(), std::make_shared<Lzk::BasicHeader>(header), block)};
        });
    }

    std::unique_ptr<Lzk::DPreset> emptyGlobal() const
    {
        return Lzl::Amp2::buildEmptyPreset(s_repo, spec());
    }

    QByteArray imageOf(const Lzk::DPreset &preset) const
    {
        return device->binaryConverter()->convertPresetToBinary(preset);
    }

    // A global preset image named `name`, as a user preset holds it.
    QByteArray namedImage(const QString &name) const
    {
        std::unique_ptr<Lzk::DPreset> preset = emptyGlobal();
        preset->deviceItem()->setChildData(u"name", name);
        return imageOf(*preset);
    }

    // Sends a request made by the test and waits for its end.
    template <typename R> static RequestOutcome sendAndWait(R *request)
    {
        const auto outcome = watch(request);
        request->send();
        return waitFor(outcome);
    }

    std::unique_ptr<Lzl::Amp2MockDevice> device;
};

} // namespace ZkTest
