#pragma once

// The filter and window enumerations are shared with presets and devices and live there.
#include <base/device/deviceenums.h>
