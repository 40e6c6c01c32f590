#include <app/plots/curveplot.h>
#include <app/plots/curveplotcurve.h>
#include <app/plots/frequencyscaledivs.h>
#include <app/plots/frequencyscaledraw.h>
#include <base/plot/scaleengine.h>

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <cmath>

// One iteration repaints the canvas of a frequency plot with 8 curves of 16,385 points (the
// FFT grid of 48 kHz) on a log axis: the time per iteration is the time per frame.
static void BM_CurvePlot_repaint8Curves16385PointsLog(benchmark::State &state)
{
    constexpr int Curves = 8;
    constexpr int Points = 16385;
    Lzk::CurvePlot plot(nullptr, QStringLiteral("Frequency"), QStringLiteral("Level"));
    plot.resize(1200, 700);
    plot.setAxisScaleEngine(Lzk::Plot::xBottom, std::make_unique<Lzk::LogScaleEngine>());
    plot.setAxisScaleDraw(Lzk::Plot::xBottom, new Lzk::FrequencyScaleDraw);
    plot.setAxisScaleDiv(Lzk::Plot::xBottom, Lzk::makeFrequencyScaleDivUpTo(24000));
    plot.setAxisScale(Lzk::Plot::yLeft, -40, 20);
    QList<double> x(Points);
    for (int i = 0; i < Points; ++i)
        x[i] = i * 24000.0 / (Points - 1);
    for (int c = 0; c < Curves; ++c) {
        QList<double> y(Points);
        for (int i = 0; i < Points; ++i)
            y[i] = 10 * std::sin(i * 0.001 * (c + 1)) - 3 * c + std::sin(i * 0.37) * 0.5;
        plot.createCurve(QPen(QColor::fromHsv(c * 40, 200, 200), 1.5), QStringLiteral("c%1").arg(c))
            ->setSamples(x, y);
    }
    plot.show();
    plot.replot();
    QImage frame(plot.canvas()->size(), QImage::Format_ARGB32_Premultiplied);

    for (auto _ : state) {
        plot.canvas()->render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.SetItemsProcessed(state.iterations() * Curves * Points);
}
BENCHMARK(BM_CurvePlot_repaint8Curves16385PointsLog)->Unit(benchmark::kMillisecond);
