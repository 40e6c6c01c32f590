#include <base/hardware/din.h>

#include <gtest/gtest.h>

#include <QSet>

#include <cmath>

using namespace Lzk;
using Din::BandType;

namespace {

constexpr BandType AllTypes[] = {
    BandType::Broadband, BandType::ThreeOctaves, BandType::Octave, BandType::Third,
    BandType::SixthOctave, BandType::TwelfthOctave, BandType::TwentyFourthOctave};

constexpr BandType UnknownType = BandType(7);

double grid(int i)
{
    return 1000.0 * std::pow(10.0, (i - 132) / 80.0);
}

} // namespace

TEST(Din, bandTypeTable)
{
    struct Row {
        BandType type;
        const char *name;
        double b;
        int count;
        double firstMidbandHz;
    };
    const Row rows[] = {
        {BandType::Broadband, "broadband", 0.0, 1, 2000.0},
        {BandType::ThreeOctaves, "3 octaves", 1.0 / 3.0, 3, 125.89254},
        {BandType::Octave, "octave", 1.0, 10, 31.622777},
        {BandType::Third, "third", 3.0, 30, 25.118864},
        {BandType::SixthOctave, "1/6 octave", 6.0, 59, 26.607251},
        {BandType::TwelfthOctave, "1/12 octave", 12.0, 119, 24.406191},
        {BandType::TwentyFourthOctave, "1/24 octave", 24.0, 239, 23.374913},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Din::bandTypeName(row.type), QString::fromLatin1(row.name));
        EXPECT_DOUBLE_EQ(Din::bForBandType(row.type), row.b);
        EXPECT_EQ(Din::nAvailableBands(row.type), row.count);
        EXPECT_NEAR(Din::exactMidbandByIndex(row.type, 0), row.firstMidbandHz, 1e-5);
        EXPECT_EQ(Din::bandNamesForBandType(row.type).size(), row.count);
    }

    EXPECT_EQ(Din::nAvailableBands(UnknownType), 0);
    EXPECT_EQ(Din::nAvailableBands(BandType(-1)), 0);
    EXPECT_TRUE(Din::bandTypeName(UnknownType).isNull());
    EXPECT_EQ(Din::exactMidbandByIndex(UnknownType, 0), -1.0);
    EXPECT_TRUE(Din::bandNamesForBandType(UnknownType).isEmpty());
    EXPECT_STREQ(Din::staticMetaObject.className(), "Lzk::Din");
}

TEST(Din, exactMidbands)
{
    EXPECT_EQ(Din::exactMidbandByIndex(BandType::Third, 16), 1000.0);
    EXPECT_EQ(Din::exactMidbandByIndex(BandType::Octave, 5), 1000.0);
    EXPECT_NEAR(Din::exactMidbandByIndex(BandType::Octave, 0), 31.6227766, 1e-6);
    EXPECT_NEAR(Din::exactMidbandByIndex(BandType::ThreeOctaves, 2), 7943.2823, 1e-3);
    for (int index : {0, 1, 17, -3})
        EXPECT_EQ(Din::exactMidbandByIndex(BandType::Broadband, index), 2000.0);

    // Neighbouring bands lie 1/b octave (ratio 10^(0.3/b)) apart.
    for (BandType type : AllTypes) {
        if (type == BandType::Broadband)
            continue;
        SCOPED_TRACE(Din::bandTypeName(type).toStdString());
        const double ratio = std::pow(10.0, 0.3 / Din::bForBandType(type));
        for (int a = 1; a < Din::nAvailableBands(type); ++a) {
            EXPECT_NEAR(Din::exactMidbandByIndex(type, a) / Din::exactMidbandByIndex(type, a - 1),
                        ratio, 1e-12);
        }
    }
}

TEST(Din, derivedNamesRoundToTwoOrThreeDigits)
{
    struct Row {
        int x;
        int b;
        const char *name;
    };
    const Row rows[] = {
        {0, 6, "1060 Hz"},    // 1059.25
        {-1, 6, "940 Hz"},    // 944.06: two digits from 5 on
        {-32, 6, "26.6 Hz"},  // 26.61
        {26, 6, "21100 Hz"},  // 21135
        {0, 3, "1000 Hz"},
        {1, 3, "1260 Hz"},    // 1258.9: the derived rule, not the nominal 1.25 kHz
        {-8, 3, "158 Hz"},    // 158.49
        {6, 3, "3980 Hz"},    // 3981.07
        {0, 24, "1010 Hz"},   // 1014.5
        {-131, 24, "23.4 Hz"},
        {107, 24, "22100 Hz"}, // 22067.3
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Din::nominalMidband(row.x, row.b), QString::fromLatin1(row.name));
    }
}

TEST(Din, bandNames)
{
    struct Row {
        BandType type;
        int index;
        const char *name;
    };
    const Row rows[] = {
        {BandType::Broadband, 0, "20 Hz - 20 kHz"},
        {BandType::Broadband, 4, "20 Hz - 20 kHz"},
        {BandType::ThreeOctaves, 0, "125 Hz"},
        {BandType::ThreeOctaves, 2, "8 kHz"},
        {BandType::Octave, 0, "31.5 Hz"},
        {BandType::Octave, 5, "1 kHz"},
        {BandType::Octave, 9, "16 kHz"},
        {BandType::Third, 0, "25 Hz"},
        {BandType::Third, 17, "1.25 kHz"},
        {BandType::Third, 29, "20 kHz"},
        // The 1/6-octave bands straddle 1 kHz.
        {BandType::SixthOctave, 31, "940 Hz"},
        {BandType::SixthOctave, 32, "1060 Hz"},
        {BandType::SixthOctave, 58, "21100 Hz"},
        {BandType::TwelfthOctave, 65, "1030 Hz"},
        {BandType::TwentyFourthOctave, 131, "1010 Hz"},
        {BandType::TwentyFourthOctave, 0, "23.4 Hz"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.name) + " at " + std::to_string(row.index));
        EXPECT_EQ(Din::frequencyBandName(row.type, row.index), QString::fromLatin1(row.name));
    }
    EXPECT_TRUE(Din::frequencyBandName(UnknownType, 0).isNull());
    EXPECT_EQ(Din::bandNameContentLength(), 12);

    EXPECT_EQ(Din::bandNamesForBandType(BandType::Octave), Din::NominalOctaveMidbands);
    EXPECT_EQ(Din::bandNamesForBandType(BandType::Third), Din::NominalThirdMidbands);
    EXPECT_EQ(Din::bandNamesForBandType(BandType::ThreeOctaves), Din::NominalOctave3Midbands);

    // A selector with two equal entries would be ambiguous.
    for (BandType type : {BandType::SixthOctave, BandType::TwelfthOctave,
                          BandType::TwentyFourthOctave}) {
        const QStringList names = Din::bandNamesForBandType(type);
        SCOPED_TRACE(Din::bandTypeName(type).toStdString());
        EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size());
        for (int a = 0; a < names.size(); ++a)
            EXPECT_EQ(names[a], Din::frequencyBandName(type, a));
    }
}

TEST(Din, gridPointsOfBands)
{
    const QList<double> octave = Din::frequencyBandVector(BandType::Octave, 5);
    ASSERT_EQ(octave.size(), 25);
    EXPECT_DOUBLE_EQ(octave.first(), grid(120));
    EXPECT_DOUBLE_EQ(octave.last(), grid(144));
    EXPECT_EQ(octave[12], 1000.0);

    const QList<double> whole = Din::frequencyBandVector(BandType::Broadband, 3);
    ASSERT_EQ(whole.size(), 241);
    EXPECT_NEAR(whole.first(), 22.387211, 1e-6);
    EXPECT_NEAR(whole.last(), 22387.211, 1e-3);
    EXPECT_TRUE(std::is_sorted(whole.begin(), whole.end()));

    const QList<double> top = Din::frequencyBandVector(BandType::TwentyFourthOctave, 238);
    ASSERT_EQ(top.size(), 2);
    EXPECT_DOUBLE_EQ(top[0], grid(239));
    EXPECT_DOUBLE_EQ(top[1], grid(240));

    EXPECT_TRUE(Din::frequencyBandVector(UnknownType, 0).isEmpty());
    // Past the last band nothing beyond the grid is read.
    EXPECT_TRUE(Din::frequencyBandVector(BandType::Octave, 11).isEmpty());
    EXPECT_EQ(Din::frequencyBandVector(BandType::ThreeOctaves, 2).size(), 73);
}

TEST(Din, midbandSitsInTheMiddleOfItsGridPoints)
{
    for (BandType type : AllTypes) {
        if (type == BandType::Broadband)
            continue;
        SCOPED_TRACE(Din::bandTypeName(type).toStdString());
        for (int a = 0; a < Din::nAvailableBands(type); ++a) {
            const QList<double> points = Din::frequencyBandVector(type, a);
            ASSERT_GE(points.size(), 2);
            const double mid = Din::exactMidbandByIndex(type, a);
            if (type == BandType::TwentyFourthOctave) {
                ASSERT_EQ(points.size(), 2);
                EXPECT_LT(points[0], mid);
                EXPECT_GT(points[1], mid);
                EXPECT_NEAR(std::sqrt(points[0] * points[1]), mid, mid * 1e-12);
            } else {
                ASSERT_EQ(points.size() % 2, 1);
                EXPECT_NEAR(points[points.size() / 2], mid, mid * 1e-12);
            }
        }
    }
}
