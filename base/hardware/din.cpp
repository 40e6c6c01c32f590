#include "din.h"

#include <QCoreApplication>

#include <array>
#include <cmath>

namespace Lzk::Din {

const QStringList NominalOctave3Midbands = {
    QStringLiteral("125 Hz"), QStringLiteral("1 kHz"), QStringLiteral("8 kHz")};

const QStringList NominalOctaveMidbands = {
    QStringLiteral("31.5 Hz"), QStringLiteral("63 Hz"), QStringLiteral("125 Hz"),
    QStringLiteral("250 Hz"),  QStringLiteral("500 Hz"), QStringLiteral("1 kHz"),
    QStringLiteral("2 kHz"),   QStringLiteral("4 kHz"),  QStringLiteral("8 kHz"),
    QStringLiteral("16 kHz")};

const QStringList NominalThirdMidbands = {
    QStringLiteral("25 Hz"),    QStringLiteral("31.5 Hz"),  QStringLiteral("40 Hz"),
    QStringLiteral("50 Hz"),    QStringLiteral("63 Hz"),    QStringLiteral("80 Hz"),
    QStringLiteral("100 Hz"),   QStringLiteral("125 Hz"),   QStringLiteral("160 Hz"),
    QStringLiteral("200 Hz"),   QStringLiteral("250 Hz"),   QStringLiteral("315 Hz"),
    QStringLiteral("400 Hz"),   QStringLiteral("500 Hz"),   QStringLiteral("630 Hz"),
    QStringLiteral("800 Hz"),   QStringLiteral("1 kHz"),    QStringLiteral("1.25 kHz"),
    QStringLiteral("1.6 kHz"),  QStringLiteral("2 kHz"),    QStringLiteral("2.5 kHz"),
    QStringLiteral("3.15 kHz"), QStringLiteral("4 kHz"),    QStringLiteral("5 kHz"),
    QStringLiteral("6.3 kHz"),  QStringLiteral("8 kHz"),    QStringLiteral("10 kHz"),
    QStringLiteral("12.5 kHz"), QStringLiteral("16 kHz"),   QStringLiteral("20 kHz")};

namespace {

constexpr int GridSize = 241;
constexpr int GridReferenceIndex = 132; // the 1 kHz point

constexpr std::array<const char *, 7> BandTypeNames = {
    QT_TRANSLATE_NOOP("Lzk::Din", "broadband"),
    QT_TRANSLATE_NOOP("Lzk::Din", "3 octaves"),
    QT_TRANSLATE_NOOP("Lzk::Din", "octave"),
    QT_TRANSLATE_NOOP("Lzk::Din", "third"),
    QT_TRANSLATE_NOOP("Lzk::Din", "1/6 octave"),
    QT_TRANSLATE_NOOP("Lzk::Din", "1/12 octave"),
    QT_TRANSLATE_NOOP("Lzk::Din", "1/24 octave"),
};

constexpr std::array<int, 7> BandCounts = {1, 3, 10, 30, 59, 119, 239};

const QString BroadbandName = QStringLiteral("20 Hz - 20 kHz");

int typeIndex(BandType type)
{
    const int index = static_cast<int>(type);
    return index >= 0 && index < int(BandCounts.size()) ? index : -1;
}

double tenthPower(double exponent)
{
    return 1000.0 * std::pow(10.0, exponent);
}

const QList<double> &frequencyGrid()
{
    static const QList<double> grid = [] {
        QList<double> g;
        g.reserve(GridSize);
        for (int i = 0; i < GridSize; ++i)
            g.append(tenthPower((i - GridReferenceIndex) / 80.0));
        return g;
    }();
    return grid;
}

} // namespace

QString bandTypeName(BandType type)
{
    const int index = typeIndex(type);
    if (index < 0)
        return {};
    return QCoreApplication::translate(staticMetaObject.className(), BandTypeNames[index]);
}

int nAvailableBands(BandType type)
{
    const int index = typeIndex(type);
    return index < 0 ? 0 : BandCounts[index];
}

double bForBandType(BandType type)
{
    switch (type) {
    case BandType::ThreeOctaves: return 1.0 / 3.0;
    case BandType::Octave: return 1.0;
    case BandType::Third: return 3.0;
    case BandType::SixthOctave: return 6.0;
    case BandType::TwelfthOctave: return 12.0;
    case BandType::TwentyFourthOctave: return 24.0;
    case BandType::Broadband: break;
    }
    return 0.0;
}

double exactMidbandByIndex(BandType type, int a)
{
    switch (type) {
    case BandType::Broadband: return 2000.0;
    case BandType::ThreeOctaves: return tenthPower(0.3 * (3 * a - 3));
    case BandType::Octave: return tenthPower(0.3 * (a - 5));
    case BandType::Third: return tenthPower(0.3 * (a - 16) / 3.0);
    case BandType::SixthOctave: return tenthPower(0.3 * (2 * a - 63) / 12.0);
    case BandType::TwelfthOctave: return tenthPower(0.3 * (2 * a - 129) / 24.0);
    case BandType::TwentyFourthOctave: return tenthPower(0.3 * (2 * a - 261) / 48.0);
    }
    return -1.0;
}

QString nominalMidband(int x, int b)
{
    const double exact = b % 2 != 0 ? tenthPower(0.3 * x / b)
                                    : tenthPower(0.3 * (2 * x + 1) / (2.0 * b));
    const int digits = int(std::floor(std::log10(exact))) + 1;
    const int leading = int(exact / std::pow(10.0, digits - 1));
    const double step = std::pow(10.0, leading < 5 ? digits - 3 : digits - 2);
    const double rounded = std::round(exact / step) * step;
    return QString::number(rounded, 'g', 6) + QStringLiteral(" Hz");
}

QString frequencyBandName(BandType type, int a)
{
    switch (type) {
    case BandType::Broadband: return BroadbandName;
    case BandType::ThreeOctaves: return NominalOctave3Midbands.value(a);
    case BandType::Octave: return NominalOctaveMidbands.value(a);
    case BandType::Third: return NominalThirdMidbands.value(a);
    case BandType::SixthOctave: return nominalMidband(a - 32, 6);
    case BandType::TwelfthOctave: return nominalMidband(a - 65, 12);
    case BandType::TwentyFourthOctave: return nominalMidband(a - 131, 24);
    }
    return {};
}

QStringList bandNamesForBandType(BandType type)
{
    switch (type) {
    case BandType::Broadband: return {BroadbandName};
    case BandType::ThreeOctaves: return NominalOctave3Midbands;
    case BandType::Octave: return NominalOctaveMidbands;
    case BandType::Third: return NominalThirdMidbands;
    case BandType::SixthOctave:
    case BandType::TwelfthOctave:
    case BandType::TwentyFourthOctave: {
        QStringList names;
        const int n = nAvailableBands(type);
        names.reserve(n);
        for (int a = 0; a < n; ++a)
            names.append(frequencyBandName(type, a));
        return names;
    }
    }
    return {};
}

int bandNameContentLength()
{
    return int(BroadbandName.size()) - 2;
}

QList<double> frequencyBandVector(BandType type, int a)
{
    int start = 0;
    int count = 0;
    switch (type) {
    case BandType::Broadband: start = 0; count = GridSize; break;
    case BandType::ThreeOctaves: start = 72 * a + 24; count = 73; break;
    case BandType::Octave: start = 24 * a; count = 25; break;
    case BandType::Third: start = 8 * a; count = 9; break;
    case BandType::SixthOctave: start = 4 * a + 4; count = 5; break;
    case BandType::TwelfthOctave: start = 2 * a + 2; count = 3; break;
    case BandType::TwentyFourthOctave: start = a + 1; count = 2; break;
    default: return {};
    }
    // An index past the last band must not read beyond the grid; mid() clips to it.
    if (start < 0 || start >= GridSize)
        return {};
    return frequencyGrid().mid(start, count);
}

} // namespace Lzk::Din
