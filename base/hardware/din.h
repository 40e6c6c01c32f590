#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

// Fractional-octave frequency bands in the base-ten system (octave ratio 10^(3/10),
// reference 1 kHz) in which acoustic results are shown and averaged.
namespace Lzk::Din {
Q_NAMESPACE

enum class BandType : int {
    Broadband = 0,
    ThreeOctaves = 1,
    Octave = 2,
    Third = 3,
    SixthOctave = 4,
    TwelfthOctave = 5,
    TwentyFourthOctave = 6,
};
Q_ENUM_NS(BandType)

// ISO nominal mid-band names, built at program start.
extern const QStringList NominalOctave3Midbands;
extern const QStringList NominalOctaveMidbands;
extern const QStringList NominalThirdMidbands;

// Translated under the namespace's class name as context; null outside the known types.
QString bandTypeName(BandType type);
int nAvailableBands(BandType type);
// Bands per octave; 0 for broadband and unknown types, which have none.
double bForBandType(BandType type);
// -1 for an unknown type.
double exactMidbandByIndex(BandType type, int bandIndex);
// Name derived from the exact mid-band frequency of band x (relative to 1 kHz) with b
// bands per octave, rounded to three significant digits below 5 and two from 5 on.
QString nominalMidband(int x, int b);
// Null for an unknown type.
QString frequencyBandName(BandType type, int bandIndex);
QStringList bandNamesForBandType(BandType type);
// Width of the longest band name minus its unit, for sizing band selectors.
int bandNameContentLength();
// Points of the shared 241-point 1/24-octave grid (22.39 Hz to 22.39 kHz) that the
// band covers, ascending.
QList<double> frequencyBandVector(BandType type, int bandIndex);

} // namespace Lzk::Din
