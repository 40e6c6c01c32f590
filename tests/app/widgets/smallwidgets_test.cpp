#include <app/style/globalstyleparams.h>
#include <app/widgets/frequencydoublespinbox.h>
#include <app/widgets/levelmeterdefaults.h>
#include <app/widgets/levelmeterinterface.h>
#include <app/widgets/partiallysortableheaderview.h>
#include <app/widgets/placeholdercombobox.h>
#include <app/widgets/plotcontrol.h>
#include <app/widgets/spinboxsteps.h>

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

namespace {

// QDoubleSpinBox keeps its line edit protected.
class FrequencyProbe : public Lzk::FrequencyDoubleSpinBox
{
public:
    using FrequencyDoubleSpinBox::FrequencyDoubleSpinBox;
    QString shown() const { return lineEdit()->text(); }
};

} // namespace

TEST(SpinBoxSteps, firstThresholdAboveTheValueGivesTheStep)
{
    const struct
    {
        double value, frequencyStep, qualityStep;
    } cases[] = {
        {0, 5, 0.05},
        {99.9, 5, 50},
        {100, 10, 50},
        {999, 50, 50},
        {1000, 100, 50},
        {9999, 500, 50},
        {10000, 1000, 50},
        {1e9, 1000, 50},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Lzk::stepFor(Lzk::FrequencySteps, c.value), c.frequencyStep);
    }
    EXPECT_EQ(Lzk::stepFor(Lzk::DefaultQualitySteps, 0.7), 0.05);
    EXPECT_EQ(Lzk::stepFor(Lzk::DefaultQualitySteps, 1.0), 0.1);
    EXPECT_EQ(Lzk::stepFor(Lzk::DefaultQualitySteps, 20), 2);
}

TEST(FrequencyDoubleSpinBox, showsKilohertzOnlyWithoutFocus)
{
    QWidget window;
    auto *box = new FrequencyProbe(true, &window);
    box->setRange(10, 24000);
    auto *other = new QLineEdit(&window);
    other->move(0, 40);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    other->setFocus();

    box->setValue(999);
    EXPECT_EQ(box->suffix(), QStringLiteral(" Hz"));
    EXPECT_EQ(box->singleStep(), 50);
    box->setValue(1000);
    EXPECT_EQ(box->suffix(), QStringLiteral(" kHz"));
    EXPECT_EQ(box->shown(), QStringLiteral("1 kHz"));
    box->setValue(2500);
    EXPECT_EQ(box->shown(), QStringLiteral("2.5 kHz"));

    box->setFocus();
    ASSERT_TRUE(box->hasFocus());
    EXPECT_EQ(box->suffix(), QStringLiteral(" Hz"));
    EXPECT_EQ(box->shown(), QStringLiteral("2500 Hz"));
    other->setFocus();
    EXPECT_EQ(box->suffix(), QStringLiteral(" kHz"));

    box->setValue(100);
    EXPECT_EQ(box->singleStep(), 10);

    Lzk::FrequencyDoubleSpinBox plain(false);
    plain.setRange(10, 24000);
    plain.setValue(2500);
    EXPECT_EQ(plain.suffix(), QStringLiteral(" Hz"));
    EXPECT_EQ(plain.text(), QStringLiteral("2500 Hz"));
}

TEST(PartiallySortableHeaderView, onlyListedColumnsReactToClicks)
{
    QStandardItemModel model(3, 3);
    QTableView view;
    view.setModel(&model);
    auto *header = new Lzk::PartiallySortableHeaderView({0, 2}, &view);
    view.setHorizontalHeader(header);
    view.setSortingEnabled(true);
    view.resize(400, 200);
    view.show();
    header->setSortIndicator(0, Qt::AscendingOrder);
    QSignalSpy clicked(header, &QHeaderView::sectionClicked);

    const auto centreOf = [&](int section) {
        return QPoint(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                      header->height() / 2);
    };
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centreOf(1));
    EXPECT_EQ(clicked.size(), 0);
    EXPECT_EQ(header->sortIndicatorSection(), 0);

    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centreOf(2));
    ASSERT_EQ(clicked.size(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toInt(), 2);
    EXPECT_EQ(header->sortIndicatorSection(), 2);
}

TEST(PlaceholderComboBox, showsThePlaceholderWhileNothingIsChosen)
{
    Lzk::PlaceholderComboBox box;
    box.addItems({"one", "two"});
    box.setCurrentIndex(-1);
    box.resize(160, 30);
    const QImage empty = box.grab().toImage();
    box.setPlaceholderText(QStringLiteral("Choose a preset"));
    const QImage placeholder = box.grab().toImage();
    EXPECT_NE(empty, placeholder);
    box.setCurrentIndex(0);
    EXPECT_NE(box.grab().toImage(), placeholder);
}

TEST(PlotControl, keepsItsCornerAndBrightensUnderTheMouse)
{
    QWidget plot;
    plot.resize(300, 200);
    Lzk::PlotControl topRight(Lzk::PlotControl::TopRight, &plot);
    topRight.resize(50, 20);
    Lzk::PlotControl bottomRight(Lzk::PlotControl::BottomRight, &plot);
    bottomRight.resize(50, 20);
    Lzk::PlotControl topLeft(&plot);
    plot.show();
    plot.resize(400, 300);
    QApplication::processEvents();
    EXPECT_EQ(topRight.pos(), QPoint(345, 5));
    EXPECT_EQ(bottomRight.pos(), QPoint(345, 275));
    EXPECT_EQ(topLeft.pos(), QPoint(5, 5));

    EXPECT_DOUBLE_EQ(topRight.opacity(), 0.7);
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(&topRight, &enter);
    EXPECT_DOUBLE_EQ(topRight.opacity(), 0.99);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&topRight, &leave);
    EXPECT_DOUBLE_EQ(topRight.opacity(), 0.7);
    topRight.setDefaultOpacity(0.5);
    EXPECT_DOUBLE_EQ(topRight.opacity(), 0.5);
}

namespace {

struct RecordingMeter : Lzk::LevelMeterInterface
{
    void setColorScheme(const QColor &l, const QColor &m, const QColor &h, double s) override
    {
        low = l;
        mid = m;
        high = h;
        section = s;
    }
    void setLevel(double) override {}
    double level() const override { return 0; }

    QColor low, mid, high;
    double section = 0;
};

} // namespace

TEST(LevelMeterDefaults, normalAndGreyedColoursFromTheStyle)
{
    const Lzk::GlobalStyleParams *style = Lzk::GlobalStyleParams::instance();
    ASSERT_TRUE(style);
    RecordingMeter meter;
    Lzk::setLevelMeterDefaultScheme(&meter, true);
    EXPECT_EQ(meter.low, QColor(80, 80, 80));
    EXPECT_EQ(meter.mid, QColor(100, 100, 100));
    EXPECT_EQ(meter.high, QColor(120, 120, 120));
    EXPECT_DOUBLE_EQ(meter.section, 0.67);
    Lzk::setLevelMeterDefaultScheme(&meter, false);
    EXPECT_EQ(meter.low, style->meterLevelLow());
    EXPECT_EQ(meter.high, style->meterLevelLimit());
    Lzk::setLevelMeterDefaultScheme(nullptr, false);
}
