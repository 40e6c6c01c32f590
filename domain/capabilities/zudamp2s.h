#pragma once

#include <base/device/devicespecmini.h>

#include <QList>

namespace Config::Zud {

// An Amp2 device type the designer offers without hardware. The texts are untranslated
// sources; the designer translates the action text and the default name in its own context.
struct Amp2Type
{
    Lzk::DeviceSpecMini spec;
    const char *actionText = nullptr;
    const char *defaultName = nullptr;
    const char *shortTitle = nullptr;
    const char *title = nullptr;
};

// Built at start-up, in menu order.
extern const QList<Amp2Type> Amp2s;

} // namespace Config::Zud
