#include <app/style/globalstyleparams.h>
#include <app/style/stylesheetbuilder.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QTest>

namespace {

QString resourceText(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(file.readAll());
}

QString shippedSheet()
{
    return Lzk::buildStyleSheet(resourceText(QStringLiteral(":/style.qss")),
                                Lzk::parseStyleVariables(resourceText(QStringLiteral(":/style-variables.cfg"))));
}

class CountingProvider final : public Lzk::GlobalStyleParams::IconProvider
{
public:
    explicit CountingProvider(int *calls)
        : m_calls(calls)
    {}
    QIcon icon(const QString &, Lzk::IconColourScheme, const QString &) override { return made(); }
    QIcon iconSvg(const QString &, Lzk::IconColourScheme, const QString &) override { return made(); }
    QIcon muteButtonIcon() override { return {}; }
    QIcon eqTableIcon(int, bool) override { return made(); }
    QByteArray iconSvgBytes(const QString &name, Lzk::IconColourScheme, QIcon::Mode) override
    {
        ++*m_calls;
        return name.toUtf8();
    }

private:
    QIcon made()
    {
        ++*m_calls;
        QPixmap pixmap(4, 4);
        pixmap.fill(Qt::red);
        return QIcon(pixmap);
    }
    int *m_calls;
};

} // namespace

TEST(GlobalStyleParams, defaultsWithoutStyleSheet)
{
    const Lzk::GlobalStyleParams *params = Lzk::GlobalStyleParams::instance();
    ASSERT_NE(params, nullptr);
    EXPECT_FALSE(Lzk::GlobalStyleParams::isInitialized());
    EXPECT_EQ(params->linkIndicatorOutOfSync(), QColor(Qt::red));
    EXPECT_DOUBLE_EQ(params->property("meterLevelColourSection").toDouble(), 0.67);
    EXPECT_EQ(params->defaultCornerRadius(), 0);
    QTest::ignoreMessage(QtWarningMsg, "qproperty-mappingColourMap doesn't define a gradient");
    EXPECT_TRUE(params->mappingGradientStops().isEmpty());
    EXPECT_TRUE(params->iconSvg(QStringLiteral("x"), Lzk::IconColourScheme::Scheme0).isNull());
}

TEST(GlobalStyleParams, shippedSheetReachesTheProperties)
{
    int calls = 0;
    Lzk::GlobalStyleParams::init(shippedSheet(), QStringLiteral("body {}"), std::make_unique<CountingProvider>(&calls));
    const Lzk::GlobalStyleParams *params = Lzk::GlobalStyleParams::instance();
    EXPECT_TRUE(Lzk::GlobalStyleParams::isInitialized());
    EXPECT_EQ(params->defaultCornerRadius(), 4);
    EXPECT_EQ(params->linkIndicatorOutOfSync(), QColor(0xe0, 0x1e, 0x00));
    EXPECT_EQ(params->linkFontColor(), QColor(0xff, 0xca, 0x70));
    EXPECT_EQ(params->meterBackground(), QColor(0x01, 0x24, 0x30));
    EXPECT_EQ(params->highlightFontColour(), QColor(Qt::black));
    EXPECT_EQ(params->tableRadioCheckedBrush().color(), QColor(0xff, 0x99, 0x2d));
    EXPECT_EQ(params->reportStyleSheet(), QStringLiteral("body {}"));
    // Not set by the sheet: keeps its default.
    EXPECT_EQ(params->property("meterLevelMuteLow").value<QColor>(), QColor(80, 80, 80));

    const QGradientStops stops = params->mappingGradientStops();
    ASSERT_EQ(stops.size(), 256);
    EXPECT_DOUBLE_EQ(stops.first().first, 0.0);
    EXPECT_EQ(stops.first().second, QColor(48, 18, 59));
    EXPECT_EQ(stops.last().second, QColor(122, 4, 2));
}

TEST(GlobalStyleParams, colourCycleAndTextColourForBackground)
{
    Lzk::GlobalStyleParams *params = Lzk::GlobalStyleParams::instance();
    params->setProperty("colourCycleBaseColour", QColor::fromHsv(300, 200, 180, 10));
    const QColor first = params->getColour(0);
    EXPECT_EQ(first.hsvHue(), 300);
    EXPECT_EQ(first.hsvSaturation(), 200);
    EXPECT_EQ(first.value(), 180);
    EXPECT_EQ(first.alpha(), 255);
    EXPECT_EQ(params->getColour(1).hsvHue(), 37);
    EXPECT_EQ(params->getColour(2).hsvHue(), (300 + 195) % 360);
    EXPECT_EQ(params->getOctaveColour(2, false).hsvHue(), (330 + 90) % 360);

    EXPECT_EQ(params->fontColourForBackground(Qt::white), QColor(Qt::black));
    EXPECT_EQ(params->fontColourForBackground(QColor(128, 128, 128)), QColor(Qt::white));
    EXPECT_EQ(params->fontColourForBackground(Qt::yellow), QColor(Qt::black));
    EXPECT_FLOAT_EQ(Lzk::GlobalStyleParams::perceptualBrightness(QColor(128, 128, 128)), 129.28f);
}

TEST(GlobalStyleParams, iconsAreCachedPerNameSchemeAndKind)
{
    int calls = 0;
    Lzk::GlobalStyleParams::init(QString(), QString(), std::make_unique<CountingProvider>(&calls));
    const Lzk::GlobalStyleParams *params = Lzk::GlobalStyleParams::instance();
    const auto s0 = Lzk::IconColourScheme::Scheme0;
    const auto s1 = Lzk::IconColourScheme::Scheme1;

    EXPECT_FALSE(params->iconSvg(QStringLiteral("mute"), s0, QStringLiteral("on")).isNull());
    params->iconSvg(QStringLiteral("mute"), s0, QStringLiteral("on"));
    EXPECT_EQ(calls, 1);
    params->iconSvg(QStringLiteral("mute"), s1, QStringLiteral("on"));
    EXPECT_EQ(calls, 2);
    params->icon(QStringLiteral("mute"), s0, QStringLiteral("on"));
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(params->iconSvgBytes(QStringLiteral("a"), s0, QIcon::Normal), QByteArray("a"));
    params->iconSvgBytes(QStringLiteral("a"), s0, QIcon::Normal);
    params->iconSvgBytes(QStringLiteral("a"), s0, QIcon::Disabled);
    EXPECT_EQ(calls, 5);
    params->eqTableIcon(3, true);
    params->eqTableIcon(3, true);
    params->eqTableIcon(3, false);
    EXPECT_EQ(calls, 7);

    // A new provider does not clear what is cached.
    int newCalls = 0;
    Lzk::GlobalStyleParams::init(QString(), QString(), std::make_unique<CountingProvider>(&newCalls));
    params->iconSvg(QStringLiteral("mute"), s0, QStringLiteral("on"));
    EXPECT_EQ(newCalls, 0);
}

TEST(GlobalStyleParams, penHelpers)
{
    const QPen weak = Lzk::GlobalStyleParams::weakenPen(QPen(QBrush(QColor(0, 0, 0, 25)), 0.5));
    EXPECT_EQ(weak.color().alpha(), 0);
    EXPECT_DOUBLE_EQ(weak.widthF(), 0.0);
    const QPen aim = Lzk::GlobalStyleParams::aimLinePen(Qt::red, false);
    EXPECT_EQ(aim.color().alpha(), 120);
    const auto [pen, brush] = Lzk::GlobalStyleParams::eqCurveStyle(Qt::red);
    EXPECT_DOUBLE_EQ(pen.widthF(), 2.0);
    EXPECT_EQ(brush.color().alpha(), 40);
    const QColor mid = Lzk::GlobalStyleParams::colorBetween(QColor::fromHsv(0, 0, 0), QColor::fromHsv(200, 255, 255), 0.5);
    EXPECT_EQ(mid.hsvHue(), 100);
}
