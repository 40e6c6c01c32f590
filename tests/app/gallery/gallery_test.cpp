#include <app/delegates/fancytabledelegate.h>
#include <app/delegates/itemdataroles.h>
#include <app/delegates/progressbardelegate.h>
#include <app/delegates/richtextdelegate.h>
#include <app/delegates/rowwisehoverdelegatedecorator.h>
#include <app/delegates/rowwisehovertableview.h>
#include <app/delegates/twolineitemdelegate.h>
#include <app/plots/curveplot.h>
#include <app/plots/curveplotcurve.h>
#include <app/plots/frequencyscaledivs.h>
#include <app/plots/frequencyscaledraw.h>
#include <app/plots/gappedqwtplotcurve.h>
#include <app/plots/hideablelegend.h>
#include <app/plots/pieplot.h>
#include <app/plots/scalelevelmeter.h>
#include <app/widgets/accordeonwidget.h>
#include <app/widgets/busyanimation.h>
#include <app/widgets/colourcorner.h>
#include <app/widgets/extendedbusyanimation.h>
#include <app/widgets/fancyslider.h>
#include <app/widgets/frequencydoublespinbox.h>
#include <app/widgets/glassoverlay.h>
#include <app/widgets/ledindicator.h>
#include <app/widgets/placeholdercombobox.h>
#include <app/widgets/plotcontrol.h>
#include <app/widgets/popupexplicationicon.h>
#include <app/widgets/progressanimation.h>
#include <app/widgets/verticallabel.h>
#include <base/plot/legend.h>
#include <base/plot/scaleengine.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace {

const QString BusyGif = QStringLiteral(":/styled-busy.gif");

std::unique_ptr<QWidget> frequencyPlot()
{
    auto plot = std::make_unique<Lzk::CurvePlot>(
        nullptr, QStringLiteral("Frequency [Hz]"), QStringLiteral("Level [dB]"));
    plot->setAxisScaleEngine(Lzk::Plot::xBottom, std::make_unique<Lzk::LogScaleEngine>());
    plot->setAxisScaleDraw(Lzk::Plot::xBottom, new Lzk::FrequencyScaleDraw);
    plot->setAxisScaleDiv(Lzk::Plot::xBottom, Lzk::makeFrequencyScaleDiv());
    plot->setAxisScale(Lzk::Plot::yLeft, -24, 12);
    const QList<double> &f = Lzk::CurvePlot::DefaultFrequencyVector;
    const auto curve = [&](QColor colour, const QString &title, auto level) {
        QList<double> y;
        for (const double hz : f)
            y.append(level(hz));
        plot->createCurve(QPen(colour, 2), title)->setSamples(f, y);
    };
    curve(Qt::darkCyan, QStringLiteral("Low shelf"), [](double hz) {
        return 6.0 / (1.0 + std::pow(hz / 120.0, 2));
    });
    curve(Qt::darkMagenta, QStringLiteral("Bell 1 kHz"), [](double hz) {
        return -9.0 * std::exp(-std::pow(std::log2(hz / 1000.0) * 2, 2));
    });
    auto *gapped = new Lzk::GappedQwtPlotCurve(QStringLiteral("Measured, with gaps"));
    gapped->setPen(QPen(Qt::darkRed, 2));
    gapped->setLegendAttribute(Lzk::PlotCurve::LegendShowLine);
    QList<QPointF> points;
    for (const double hz : f) {
        const bool missing = hz > 400 && hz < 700;
        points.append({hz,
                       missing ? std::numeric_limits<double>::quiet_NaN()
                               : -12 + 3 * std::sin(std::log(hz) * 3)});
    }
    gapped->setGappedSamples(points);
    gapped->attach(plot.get());
    new Lzk::HideableLegend(plot.get(), false);
    auto *control = new Lzk::PlotControl(Lzk::PlotControl::TopRight, plot->canvas());
    auto *layout = new QHBoxLayout(control);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(new QPushButton(QStringLiteral("Reset"), control));
    control->adjustSize();
    control->updateCoordinate();
    return plot;
}

std::unique_ptr<QWidget> piePlot()
{
    auto plot = std::make_unique<Lzk::PiePlot>();
    plot->configurePie({{QBrush(QColor(0x4e, 0x79, 0xa7)), QStringLiteral("Front")},
                        {QBrush(QColor(0xf2, 0x8e, 0x2b)), QStringLiteral("Centre")},
                        {QBrush(QColor(0xe1, 0x57, 0x59)), QStringLiteral("Rear")},
                        {QBrush(QColor(0x76, 0xb7, 0xb2)), QStringLiteral("Delay")}});
    plot->setValues({4, 3, 2, 1});
    plot->setSeparatorColor(Qt::white);
    return plot;
}

std::unique_ptr<QWidget> meters()
{
    auto panel = std::make_unique<QWidget>();
    auto *layout = new QHBoxLayout(panel.get());
    for (int i = 0; i < 3; ++i) {
        auto *meter = new Lzk::ScaleLevelMeter(panel.get());
        meter->setRange(-60, 0, 6);
        layout->addWidget(meter);
    }
    auto *horizontal = new Lzk::ScaleLevelMeter(panel.get());
    horizontal->setOrientation(Qt::Horizontal);
    horizontal->setRange(-60, 0, 6);
    layout->addWidget(horizontal);
    return panel;
}

// A shown meter starts empty; levels come after.
void feedMeters(QWidget *panel)
{
    const double levels[] = {-40, -12, -1, -20};
    int i = 0;
    for (Lzk::ScaleLevelMeter *meter : panel->findChildren<Lzk::ScaleLevelMeter *>())
        meter->setLevel(levels[i++ % 4]);
}

std::unique_ptr<QWidget> smallWidgets()
{
    auto panel = std::make_unique<QWidget>();
    auto *layout = new QHBoxLayout(panel.get());
    auto *slider = new Lzk::FancySlider(Qt::Vertical, panel.get());
    slider->setRange(0, 100);
    slider->setValue(40);
    slider->setMarkerValue(70);
    slider->setMarkerColor(Qt::darkGreen);
    slider->setExtraFancy(true);
    layout->addWidget(slider);
    auto *led = new Lzk::LedIndicator(panel.get());
    led->setBrush(QBrush(Qt::green));
    layout->addWidget(led);
    auto *corner = new Lzk::ColourCorner(panel.get());
    corner->setColor(Qt::magenta);
    corner->setFixedSize(40, 40);
    layout->addWidget(corner);
    auto *label = new Lzk::VerticalLabel(QStringLiteral("Output 3"), panel.get());
    layout->addWidget(label);
    auto *combo = new Lzk::PlaceholderComboBox(panel.get());
    combo->addItems({QStringLiteral("Preset A"), QStringLiteral("Preset B")});
    combo->setCurrentIndex(-1);
    combo->setPlaceholderText(QStringLiteral("Choose a preset"));
    layout->addWidget(combo);
    auto *frequency = new Lzk::FrequencyDoubleSpinBox(true, panel.get());
    frequency->setRange(10, 24000);
    frequency->setValue(2500);
    layout->addWidget(frequency);
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::darkYellow);
    layout->addWidget(new Lzk::PopUpExplicationIcon(pixmap, panel.get()));
    return panel;
}

std::unique_ptr<QWidget> overlays()
{
    auto panel = std::make_unique<QWidget>();
    panel->setAutoFillBackground(true);
    panel->resize(500, 300);
    auto *label = new QLabel(QStringLiteral("Tab contents under the overlays"), panel.get());
    label->move(10, 10);
    auto *glass = new Lzk::GlassOverlay(panel.get());
    glass->setStyleSheet(QStringLiteral("background: rgba(0, 0, 0, 90);"));
    glass->setStartYPx(150);
    glass->setActive(true);
    // Each overlay centres on a half of the panel.
    auto *left = new QWidget(panel.get());
    left->setGeometry(0, 0, 250, 300);
    auto *right = new QWidget(panel.get());
    right->setGeometry(250, 0, 250, 300);
    auto *busy = new Lzk::ExtendedBusyAnimation(BusyGif, left);
    busy->setExplanation(QStringLiteral("Scanning the library"));
    busy->setBusy(true);
    auto *progress = new Lzk::ProgressAnimation(right);
    progress->setExplanation(QStringLiteral("Optimising"));
    progress->setBusy(true);
    progress->setProgress(0.456);
    return panel;
}

std::unique_ptr<QWidget> accordion()
{
    auto widget = std::make_unique<Lzk::AccordeonWidget>();
    widget->addWidget(new QLabel(QStringLiteral("EQ settings")), QStringLiteral("EQ"), 1);
    Lzk::AccordeonWidgetItem *closed
        = widget->addWidget(new QLabel(QStringLiteral("Delay")), QStringLiteral("Delay"), 0);
    closed->setOpen(false);
    return widget;
}

std::unique_ptr<QWidget> delegates()
{
    auto panel = std::make_unique<QWidget>();
    auto *layout = new QHBoxLayout(panel.get());
    auto *model = new QStandardItemModel(4, 3, panel.get());
    auto *fancy = new Lzk::RowWiseHoverTableView(panel.get());
    fancy->setModel(model);
    fancy->setItemDelegate(
        new Lzk::RowWiseHoverDelegateDecorator(new Lzk::FancyTableDelegate(fancy), fancy));
    QPixmap pixmap(14, 14);
    pixmap.fill(Qt::darkBlue);
    for (int row = 0; row < 4; ++row) {
        model->setData(model->index(row, 0), QStringLiteral("Amp %1").arg(row + 1));
        model->setData(model->index(row, 1), row % 2 == 0);
        model->setData(model->index(row, 1), QStringLiteral("toggle"), Lzk::EditorTypeRole);
        model->setData(model->index(row, 1), QIcon(pixmap), Qt::DecorationRole);
        model->setData(model->index(row, 2), 2.5 * row);
    }
    model->setData(model->index(3, 0), true, Lzk::AlertRole);
    for (int column = 0; column < 3; ++column)
        model->setData(model->index(1, column), true, Lzk::RowFrameRole);
    fancy->selectRow(3);
    layout->addWidget(fancy);

    auto *progressModel = new QStandardItemModel(3, 1, panel.get());
    auto *progress = new QTableView(panel.get());
    progress->setModel(progressModel);
    progress->setItemDelegate(new Lzk::ProgressBarDelegate(progress));
    const double values[] = {-1, 0.3, 1.0};
    for (int row = 0; row < 3; ++row) {
        progressModel->setData(progressModel->index(row, 0), values[row], Lzk::ProgressRole);
        progressModel->setData(progressModel->index(row, 0), QStringLiteral("Upload %1").arg(row));
    }
    layout->addWidget(progress);

    auto *textModel = new QStandardItemModel(2, 2, panel.get());
    auto *texts = new QTableView(panel.get());
    texts->setModel(textModel);
    texts->setItemDelegateForColumn(0,
                                    new Lzk::RichTextDelegate(Lzk::RichTextDelegate::Html, texts));
    texts->setItemDelegateForColumn(
        1, new Lzk::TwoLineItemDelegate(Qt::DisplayRole, Qt::ToolTipRole, texts));
    textModel->setData(textModel->index(0, 0), QStringLiteral("<b>Bold</b> and <i>italic</i>"));
    textModel->setData(textModel->index(0, 1), QStringLiteral("Rescue point"));
    textModel->setData(textModel->index(0, 1), QStringLiteral("yesterday"), Qt::ToolTipRole);
    texts->resizeRowsToContents();
    layout->addWidget(texts);
    return panel;
}

bool hasSeveralColours(const QImage &image)
{
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            if (image.pixel(x, y) != first)
                return true;
        }
    }
    return false;
}

} // namespace

TEST(Gallery, grabsEveryWidgetToPng)
{
    const struct
    {
        const char *name;
        std::function<std::unique_ptr<QWidget>()> make;
        QSize size;
        std::function<void(QWidget *)> afterShow = {};
    } entries[] = {
        {"frequency-plot", frequencyPlot, {640, 400}},
        {"pie-plot", piePlot, {400, 300}},
        {"scale-level-meters", meters, {420, 240}, feedMeters},
        {"small-widgets", smallWidgets, {640, 200}},
        {"overlays", overlays, {500, 300}},
        {"accordion", accordion, {240, 200}},
        {"table-delegates", delegates, {900, 220}},
    };
    QDir dir(QDir::currentPath());
    ASSERT_TRUE(dir.mkpath(QStringLiteral("gallery")));
    for (const auto &entry : entries) {
        SCOPED_TRACE(entry.name);
        const std::unique_ptr<QWidget> widget = entry.make();
        widget->resize(entry.size);
        widget->show();
        if (entry.afterShow)
            entry.afterShow(widget.get());
        QApplication::processEvents();
        const QImage image = widget->grab().toImage();
        EXPECT_EQ(image.size(), entry.size);
        EXPECT_TRUE(hasSeveralColours(image));
        const QString file
            = dir.filePath(QStringLiteral("gallery/%1.png").arg(QString::fromLatin1(entry.name)));
        EXPECT_TRUE(image.save(file)) << file.toStdString();
    }
}
