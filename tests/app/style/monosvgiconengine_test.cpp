#include <app/style/monosvgiconengine.h>

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace {

// A filled square in the left half; the right half stays empty.
const QByteArray Square(
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\" viewBox=\"0 0 16 16\">"
    "<rect x=\"0\" y=\"0\" width=\"8\" height=\"16\" fill=\"#0D0D0D\"/></svg>");
const QByteArray Other(
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\" viewBox=\"0 0 16 16\">"
    "<rect x=\"8\" y=\"0\" width=\"8\" height=\"16\" fill=\"#0d0d0d\"/></svg>");

const Lzk::MonoSvgIconEngine::ColourMap TableColours{{QIcon::Normal, QColor(0xfff6e8)},
                                                      {QIcon::Disabled, QColor(0x056a8c)}};

QColor leftPixel(Lzk::MonoSvgIconEngine &engine, QIcon::Mode mode, QIcon::State state = QIcon::Off)
{
    return engine.pixmap(QSize(16, 16), mode, state).toImage().pixelColor(3, 8);
}

} // namespace

TEST(MonoSvgIconEngine, paintsEachModeInItsColourWithNormalAsFallback)
{
    Lzk::MonoSvgIconEngine engine(Square, {}, TableColours, {});
    EXPECT_EQ(leftPixel(engine, QIcon::Normal), QColor(0xfff6e8));
    EXPECT_EQ(leftPixel(engine, QIcon::Active), QColor(0xfff6e8));
    EXPECT_EQ(leftPixel(engine, QIcon::Disabled), QColor(0x056a8c));
    const QImage image = engine.pixmap(QSize(16, 16), QIcon::Normal, QIcon::Off).toImage();
    EXPECT_EQ(image.pixelColor(12, 8).alpha(), 0);
}

TEST(MonoSvgIconEngine, checkedStateShowsTheOnTextInOffColours)
{
    Lzk::MonoSvgIconEngine engine(Square, Other, TableColours, {});
    const QImage on = engine.pixmap(QSize(16, 16), QIcon::Normal, QIcon::On).toImage();
    EXPECT_EQ(on.pixelColor(3, 8).alpha(), 0);
    EXPECT_EQ(on.pixelColor(12, 8), QColor(0xfff6e8)); // lower-case placeholder replaced too
}

TEST(MonoSvgIconEngine, substitutionLeavesOtherTextAlone)
{
    const QByteArray mixed("<svg><rect fill=\"#0d0D0d\"/><rect fill=\"#123456\"/></svg>");
    const Lzk::MonoSvgIconEngine engine(mixed, {}, {}, {});
    EXPECT_EQ(engine.svgBytes(QIcon::Normal, QIcon::Off), mixed);
    const Lzk::MonoSvgIconEngine noColours(Square, {}, {}, {});
    EXPECT_TRUE(noColours.svgBytes(QIcon::Normal, QIcon::Off).contains("#000000"));
}

TEST(MonoSvgIconEngine, rendererIsBuiltOncePerModeAndShared)
{
    Lzk::MonoSvgIconEngine engine(Square, {}, TableColours, {});
    engine.pixmap(QSize(16, 16), QIcon::Normal, QIcon::Off);
    engine.pixmap(QSize(8, 8), QIcon::Normal, QIcon::Off);
    EXPECT_EQ(engine.rendererCount(), 1);
    std::unique_ptr<QIconEngine> clone(engine.clone());
    auto *copy = static_cast<Lzk::MonoSvgIconEngine *>(clone.get());
    EXPECT_EQ(copy->renderer(QIcon::Normal, QIcon::Off), engine.renderer(QIcon::Normal, QIcon::Off));

    const QIcon icon(new Lzk::MonoSvgIconEngine(Square, {}, TableColours, {}));
    EXPECT_EQ(icon.pixmap(QSize(16, 16), QIcon::Disabled).toImage().pixelColor(3, 8), QColor(0x056a8c));
}
