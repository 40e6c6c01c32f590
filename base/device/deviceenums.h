#pragma once

class QDebug;

namespace Lzk {

// Small enumerations shared by presets and devices. Their values are the indexes of the value
// lists of the matching preset items, so they must not be renumbered.

enum class Eqtype : int {
    LowPass6 = 0,
    LowPass12 = 1,
    HighPass6 = 2,
    HighPass12 = 3,
    Bell = 4,
    LowShelf6 = 5,
    LowShelf12 = 6,
    HighShelf6 = 7,
    HighShelf12 = 8,
    Allpass6 = 9,
    Allpass12 = 10,
};

enum class Filtertype : int { LowPass = 0, HighPass = 1 };

enum class Characteristic : int { Critical = 0, Bessel = 1, Butterworth = 2, LinkwitzRiley = 3 };

enum class EqualizeMeasurement : int { FrAndPhase = 0, FrOnly = 1, Off = 2 };

enum class IrWindowing : int { Off = 0, Automatic = 1, Manual = 2 };

enum class WindowType : int { Tukey = 0, Planck = 1 };

enum class SpeakerChannelCategory : int {
    Undefined = 0,
    Infra = 1,
    Sub = 2,
    Lf = 3,
    Lmf = 4,
    Mf = 5,
    Mhf = 6,
    Hf = 7,
    Fr = 8,
    Side = 9,
    Rear = 10,
    Mon = 11,
};

enum class Inputtype : int {
    User1 = 0,
    User2 = 1,
    UserSum = 2,
    Analog1 = 3,
    Analog2 = 4,
    AnalogSum = 5,
    AnalogDrc = 6,
    Aes1 = 7,
    Aes2 = 8,
    AesSum = 9,
    Dante1 = 10,
    Dante2 = 11,
    Dante3 = 12,
    Dante4 = 13,
    DanteSum12 = 14,
    DanteSum34 = 15,
    Off = 16,
    User3 = 17,
    User4 = 18,
    UserSum34 = 19,
    Analog3 = 20,
    Analog4 = 21,
    AnalogSum34 = 22,
    Aes3 = 23,
    Aes4 = 24,
    AesSum34 = 25,
    Toslink1 = 26,
    Toslink2 = 27,
    ToslinkSum12 = 28,
    Hdmi1 = 29,
    Hdmi2 = 30,
    HdmiSum12 = 31,
    Dante5 = 32,
    Dante6 = 33,
    Dante7 = 34,
    Dante8 = 35,
    DanteSum56 = 36,
    DanteSum78 = 37,
    DanteSum1234 = 38,
    DanteSum5678 = 39,
};

// The input a user chose on devices whose input is chosen by the user; one byte of the
// device-data extension. Values above DanteSum are not defined.
enum class UserInputType : unsigned char {
    Off = 0,
    Analog = 1,
    Aes = 2,
    Dante = 3,
    Analog2 = 4,
    AnalogSum = 5,
    Aes2 = 6,
    AesSum = 7,
    Dante2 = 8,
    DanteSum = 9,
};

// Index in the value list of the preset's sample rate; devices store it in 8 bits.
enum class Samplerate : unsigned char {
    Sr44100 = 0,
    Sr48000 = 1,
    Sr88200 = 2,
    Sr96000 = 3,
    Sr176400 = 4,
    Sr192000 = 5,
};

enum class XoverType : int {
    Off = 0,
    FirNoSpeakerCompensation = 1,
    FirWithSpeakerCompensation = 2,
    Iir = 3,
    Custom = 4,
    FirAutoLcpm = 5,
};

// "E::Eqtype(Bell)"; a value outside the table prints its number.
QDebug operator<<(QDebug debug, Eqtype value);
QDebug operator<<(QDebug debug, Filtertype value);
QDebug operator<<(QDebug debug, Characteristic value);
QDebug operator<<(QDebug debug, EqualizeMeasurement value);
QDebug operator<<(QDebug debug, IrWindowing value);
QDebug operator<<(QDebug debug, WindowType value);
QDebug operator<<(QDebug debug, SpeakerChannelCategory value);
QDebug operator<<(QDebug debug, Inputtype value);

} // namespace Lzk
