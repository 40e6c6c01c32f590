#include <sysman/main/appstyleconfig.h>
#include <sysman/main/systemmanagerwindow.h>

#include <domain/config/dcruniversal.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QHostAddress>

// Windowed start-up from the style set-up to the shown System Manager window; the device
// configuration repository is read once beforehand.
static void BM_SystemManagerWindow_startToShown(benchmark::State &state)
{
    const Lzl::DCRUniversal repo(QDir(Lzl::DCRUniversal::shippedFolder()),
                                 Lzl::DCRUniversal::shippedFnams());
    for (auto _ : state) {
        AppStyleConfig::initPalette(QString());
        Zks::Man::SystemManagerWindow window(&repo, 16, QHostAddress());
        window.show();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(window.isVisible());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SystemManagerWindow_startToShown)->Unit(benchmark::kMillisecond);
