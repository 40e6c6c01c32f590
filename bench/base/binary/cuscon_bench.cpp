#include <base/binary/abstractbinarymapperfactory.h>
#include <base/binary/binaryconverter.h>
#include <base/binary/cuscon/cusconeqvalue.h>
#include <base/binary/presetbinaryfilemapperinterface.h>
#include <base/cuscon/cusconvalue.h>
#include <base/device/idtables.h>
#include <base/presettree/presetdescription.h>
#include <base/presettree/presetdescriptionxmlreader.h>

#include <benchmark/benchmark.h>

namespace {

class EqEditingRepo final : public Lzk::AbstractBinaryMapperFactory
{
public:
    EqEditingRepo()
    {
        Lzk::PresetDescriptionXmlReader reader;
        reader.addBaseFile(QStringLiteral(":/zkx/system_base.zkx"));
        reader.readDescription(QStringLiteral(":/zkx/virtual_matrix.zkx"), &m_description);
    }
    const Lzk::PresetDescription *configByPresetTypeId(Lzk::PresetTypeId id) const override
    {
        return id == Lzk::PresetTypes::VirtualMatrix ? &m_description : nullptr;
    }
    std::unique_ptr<Lzk::PresetBinaryFileMapperInterface>
    buildBinaryMapperForPresetTypeId(Lzk::PresetTypeId) const override
    {
        return {};
    }

private:
    Lzk::PresetDescription m_description{nullptr};
};

// The values of a controller as a device reports them: gains, delays, mutes and 20-band EQs
// in turn, state.range(0) controls.
void BM_BinaryConverter_buildCusConValuesFromBinaryPlusHeader(benchmark::State &state)
{
    const EqEditingRepo repo;
    const Lzk::BinaryConverter converter(&repo);
    Lzk::CusConValues values;
    for (int i = 0; i < state.range(0); ++i) {
        switch (i % 4) {
        case 0:
            values.ctlValues.append({Lzk::CusConCtlType::Gain,
                                     QVariant::fromValue(Lzk::CusConGainValue{false, -i * 0.5}),
                                     false});
            break;
        case 1:
            values.ctlValues.append({Lzk::CusConCtlType::Delay, QVariant(i * 100), false});
            break;
        case 2:
            values.ctlValues.append({Lzk::CusConCtlType::Mute,
                                     QVariant::fromValue(Lzk::CusConMuteValue::Muted),
                                     false});
            break;
        default:
            values.ctlValues.append({Lzk::CusConCtlType::EqParametric,
                                     QVariant::fromValue(Lzk::CusConEqValue::buildZeroEq(20)),
                                     false});
        }
    }
    const QByteArray block = converter.convertCusConValuesToBinaryPlusHeader(values);
    for (auto _ : state)
        benchmark::DoNotOptimize(converter.buildCusConValuesFromBinaryPlusHeader(block));
    state.SetBytesProcessed(state.iterations() * block.size());
}

} // namespace

BENCHMARK(BM_BinaryConverter_buildCusConValuesFromBinaryPlusHeader)->Arg(64);
