#include "hwfeatureflaginfo.h"

#include <base/device/idtables.h>

#include <QCoreApplication>

namespace Lzl {

namespace {

struct Row
{
    const char *name;
    bool translated;
    bool visible;
    bool readOnly;
    bool inSummary;
};

// Bits 0 to 4 of the DSP-amplifier platform.
constexpr Row dspAmpBits[] = {
    {QT_TRANSLATE_NOOP("Lzk::Device", "Dante"), true, true, true, true},
    {QT_TRANSLATE_NOOP("Lzk::Device", "Dante5to8"), true, true, true, true},
    {"Dante4ChSums", false, false, true, true},
    {QT_TRANSLATE_NOOP("Lzk::Device", "NoAES"), true, true, true, true},
    {QT_TRANSLATE_NOOP("Lzk::Device", "NoAnalog"), true, true, true, true},
};

} // namespace

HwFeatureFlagInfo hwFeatureFlagInfo(Lzk::DeviceTypeId deviceTypeId, int bit)
{
    const bool dspAmp = deviceTypeId == Lzk::DeviceTypes::DspAmp
                        || deviceTypeId == Lzk::DeviceTypes::DspAmpController;
    if (!dspAmp || bit < 0 || bit >= int(std::size(dspAmpBits)))
        return {};
    const Row &row = dspAmpBits[bit];
    return HwFeatureFlagInfo{
        row.translated ? QCoreApplication::translate("Lzk::Device", row.name)
                       : QString::fromLatin1(row.name),
        row.visible,
        row.readOnly,
        row.inSummary,
    };
}

} // namespace Lzl
