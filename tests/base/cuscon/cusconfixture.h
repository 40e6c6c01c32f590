#pragma once

#include "../presettree/shippeddescription.h"

#include <base/binary/abstractbinarymapperfactory.h>
#include <base/binary/binaryconverter.h>
#include <base/binary/cuscon/cusconeqvalue.h>
#include <base/binary/presetbinaryfilemapperinterface.h>
#include <base/device/idtables.h>
#include <base/requests/abstractrequest.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTest>

#include <optional>

namespace ZkTest {

// Unique ids of the devices a controller spans.
inline constexpr quint32 devA = 0xA0000001;
inline constexpr quint32 devB = 0xB0000002;

// What the converter needs for custom-controller EQs: the shipped EQ editing description.
class EqEditingRepo final : public Lzk::AbstractBinaryMapperFactory
{
public:
    const Lzk::PresetDescription *configByPresetTypeId(Lzk::PresetTypeId id) const override
    {
        return id == Lzk::PresetTypes::VirtualMatrix ? m_description.get() : nullptr;
    }
    std::unique_ptr<Lzk::PresetBinaryFileMapperInterface>
    buildBinaryMapperForPresetTypeId(Lzk::PresetTypeId) const override
    {
        return {};
    }

private:
    std::unique_ptr<Lzk::PresetDescription> m_description
        = readShippedDescription("virtual_matrix.zkx");
};

// One converter for the suite, since reading the description is slow.
class CusConTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_repo = new EqEditingRepo;
        s_converter = new Lzk::BinaryConverter(s_repo);
    }
    static void TearDownTestSuite()
    {
        delete s_converter;
        delete s_repo;
        s_converter = nullptr;
        s_repo = nullptr;
    }
    ~CusConTest() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // n active bands with distinct parameters.
    static Lzk::CusConEqValue eqOf(int nBands)
    {
        auto bands = std::make_unique<Lzk::CusConEqValue::Bands>();
        for (int i = 0; i < nBands; ++i)
            bands->append(
                {Lzk::BiquadParam{100.0 * (i + 1), Lzk::Eqtype::Bell, 1.0, -2.0 + i}, i % 2 == 0});
        return Lzk::CusConEqValue(std::move(bands));
    }

    static inline EqEditingRepo *s_repo = nullptr;
    static inline Lzk::BinaryConverter *s_converter = nullptr;
};

// How a request ended: nothing when it finished.
struct RequestEnd
{
    bool ended = false;
    std::optional<Lzk::AbstractRequest::FailureReason> failure;
};

// Sends the request and waits for its end; `onFinished` reads it while it still lives.
template <typename R, typename F> RequestEnd runRequest(R *request, F &&onFinished)
{
    RequestEnd end;
    QObject::connect(request, &Lzk::AbstractRequest::finished, request, [&] {
        onFinished(*request);
        end.ended = true;
    });
    QObject::connect(request,
                     &Lzk::AbstractRequest::failed,
                     request,
                     [&](Lzk::AbstractRequest::FailureReason reason) {
                         end.failure = reason;
                         end.ended = true;
                     });
    request->send();
    EXPECT_TRUE(QTest::qWaitFor([&] { return end.ended; }, 5000));
    return end;
}

template <typename R> RequestEnd runRequest(R *request)
{
    return runRequest(request, [](const R &) {});
}

} // namespace ZkTest
