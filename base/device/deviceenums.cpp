#include "deviceenums.h"

#include <QDebug>

#include <array>
#include <span>

namespace Lzk {

namespace {

constexpr std::array eqtypeTexts{"Low Pass 6",
                                 "Low Pass 12",
                                 "High Pass 6",
                                 "High Pass 12",
                                 "Bell",
                                 "Low Shelf 6",
                                 "Low Shelf 12",
                                 "High Shelf 6",
                                 "High Shelf 12",
                                 "Allpass 6",
                                 "Allpass 12"};
constexpr std::array filtertypeTexts{"Low Pass", "High Pass"};
constexpr std::array characteristicTexts{"Critical", "Bessel", "Butterworth", "Linkwitz-Riley"};
constexpr std::array equalizeMeasurementTexts{"FR And Phase", "FR Only", "Off"};
constexpr std::array irWindowingTexts{"Off", "Automatic", "Manual"};
constexpr std::array windowTypeTexts{"Tukey", "Planck"};
constexpr std::array speakerChannelCategoryTexts{
    "undefined", "INFRA", "SUB", "LF", "LMF", "MF", "MHF", "HF", "FR", "SIDE", "REAR", "MON"};
constexpr std::array inputtypeTexts{
    "User1",      "User2",      "UserSum",      "Analog1",     "Analog2",      "AnalogSum",
    "AnalogDrc",  "Aes1",       "Aes2",         "AesSum",      "Dante1",       "Dante2",
    "Dante3",     "Dante4",     "DanteSum12",   "DanteSum34",  "Off",          "User3",
    "User4",      "UserSum34",  "Analog3",      "Analog4",     "AnalogSum34",  "Aes3",
    "Aes4",       "AesSum34",   "Toslink1",     "Toslink2",    "ToslinkSum12", "Hdmi1",
    "Hdmi2",      "HdmiSum12",  "Dante5",       "Dante6",      "Dante7",       "Dante8",
    "DanteSum56", "DanteSum78", "DanteSum1234", "DanteSum5678"};
static_assert(inputtypeTexts.size() == 40);

QDebug printEnum(QDebug debug, const char *typeName, std::span<const char *const> texts, int value)
{
    const QDebugStateSaver saver(debug);
    debug.nospace().noquote() << "E::" << typeName << '(';
    if (value >= 0 && static_cast<size_t>(value) < texts.size())
        debug << texts[static_cast<size_t>(value)];
    else
        debug << value;
    debug << ')';
    return debug;
}

} // namespace

QDebug operator<<(QDebug debug, Eqtype value)
{
    return printEnum(debug, "Eqtype", eqtypeTexts, static_cast<int>(value));
}

QDebug operator<<(QDebug debug, Filtertype value)
{
    return printEnum(debug, "Filtertype", filtertypeTexts, static_cast<int>(value));
}

QDebug operator<<(QDebug debug, Characteristic value)
{
    return printEnum(debug, "Characteristic", characteristicTexts, static_cast<int>(value));
}

QDebug operator<<(QDebug debug, EqualizeMeasurement value)
{
    return printEnum(
        debug, "EqualizeMeasurement", equalizeMeasurementTexts, static_cast<int>(value));
}

QDebug operator<<(QDebug debug, IrWindowing value)
{
    return printEnum(debug, "IrWindowing", irWindowingTexts, static_cast<int>(value));
}

QDebug operator<<(QDebug debug, WindowType value)
{
    return printEnum(debug, "WindowType", windowTypeTexts, static_cast<int>(value));
}

QDebug operator<<(QDebug debug, SpeakerChannelCategory value)
{
    return printEnum(
        debug, "SpeakerChannelCategory", speakerChannelCategoryTexts, static_cast<int>(value));
}

QDebug operator<<(QDebug debug, Inputtype value)
{
    return printEnum(debug, "Inputtype", inputtypeTexts, static_cast<int>(value));
}

} // namespace Lzk
