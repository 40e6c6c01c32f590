#include <app/widgets/levelmeter.h>

#include <benchmark/benchmark.h>

#include <QHBoxLayout>
#include <QImage>
#include <QWidget>

#include <random>

// One iteration is one second of display: 50 redraws at 20 ms of 64 meters fed with new
// levels, painted into an image. The time per iteration is the CPU share of the meters.
static void BM_LevelMeter_redraw64MetersOneSecond(benchmark::State &state)
{
    constexpr int Meters = 64;
    constexpr int FramesPerSecond = 1000 / 20;
    QWidget panel;
    auto *layout = new QHBoxLayout(&panel);
    std::vector<Lzk::LevelMeter *> meters;
    qint64 nowMs = 0;
    for (int i = 0; i < Meters; ++i) {
        auto *meter = new Lzk::LevelMeter(&panel);
        meter->setRange(-60.0, 0.0);
        meter->setInlineText(QStringLiteral("Out %1").arg(i + 1));
        meter->setClock([&nowMs] { return nowMs; });
        layout->addWidget(meter);
        meters.push_back(meter);
    }
    panel.resize(Meters * 14, 200);
    panel.show();
    // Rendering into an image paints every meter, exposed or not.
    QImage frameBuffer(panel.size(), QImage::Format_ARGB32_Premultiplied);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> level(-60.0, 0.0);

    for (auto _ : state) {
        for (int frame = 0; frame < FramesPerSecond; ++frame) {
            nowMs += 20;
            for (Lzk::LevelMeter *meter : meters) {
                meter->setLevel(level(random));
                meter->redrawTick();
            }
            panel.render(&frameBuffer);
        }
    }
    state.SetItemsProcessed(state.iterations() * FramesPerSecond * Meters);
}
BENCHMARK(BM_LevelMeter_redraw64MetersOneSecond)->Unit(benchmark::kMillisecond);
