#include "levelmeterdefaults.h"

#include "levelmeterinterface.h"

#include <app/style/globalstyleparams.h>

#include <QColor>

namespace Lzk {

void setLevelMeterDefaultScheme(LevelMeterInterface *meter, bool greyed)
{
    const GlobalStyleParams *style = GlobalStyleParams::instance();
    if (!meter || !style)
        return;
    const double section = style->property("meterLevelColourSection").toDouble();
    if (greyed) {
        meter->setColorScheme(style->property("meterLevelMuteLow").value<QColor>(),
                              style->property("meterLevelMuteMid").value<QColor>(),
                              style->property("meterLevelMuteLimit").value<QColor>(),
                              section);
    } else {
        meter->setColorScheme(
            style->meterLevelLow(), style->meterLevelMid(), style->meterLevelLimit(), section);
    }
}

} // namespace Lzk
