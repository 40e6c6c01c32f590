#include <app/qmlsupport/eqcurve.h>
#include <app/qmlsupport/eqmodel.h>
#include <base/device/deviceenums.h>
#include <domain/config/dcruniversal.h>

#include <benchmark/benchmark.h>

#include <QDir>

#include <cmath>
#include <memory>

// One iteration recomputes the summed response of a 20-band EQ on the chart's 100-point grid,
// as every handle drag does: the time per iteration is the time per update.
static void BM_EqModel_updateMainCurve20Bands(benchmark::State &state)
{
    constexpr int Bands = 20;
    const Lzl::DCRUniversal repo(QDir(Lzl::DCRUniversal::shippedFolder()),
                                 Lzl::DCRUniversal::shippedFnams());
    auto bands = std::make_unique<Lzk::CusConEqValue::Bands>();
    for (int i = 0; i < Bands; ++i) {
        // Every type but the all-passes, spread over the audio band.
        const auto type = Lzk::Eqtype(i % 9);
        const double freq = 20.0 * std::pow(1000.0, (i + 0.5) / Bands);
        bands->append({Lzk::BiquadParam{freq, type, 0.5 + 0.25 * (i % 5), -6.0 + i % 13}, true});
    }
    Zkq::EqModel model;
    model.initWithVirtualPreset(&repo);
    model.setEq(Lzk::CusConEqValue(std::move(bands)));
    if (model.eqHandleIds().size() != Bands) {
        state.SkipWithError("bands not written");
        return;
    }

    for (auto _ : state) {
        model.updateMainCurve();
        benchmark::DoNotOptimize(model.mainCurve());
    }
    state.SetItemsProcessed(state.iterations() * Bands * Zkq::eqCurvePoints);
}
BENCHMARK(BM_EqModel_updateMainCurve20Bands)->Unit(benchmark::kMicrosecond);
