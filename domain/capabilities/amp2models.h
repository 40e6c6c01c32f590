#pragma once

#include <base/binary/daglobal/daglobalspecs.h>

namespace Lzl::Amp2 {

// Logical channels (and device outputs) of an Amp2 device model: 4, 8 or 10; 0 for a spec
// that is no Amp2 model. The model table lives with the global preset format in the base.
inline int nChannelsForDeviceSpec(const Lzk::DeviceSpecMini &spec)
{
    return Lzk::Amp2::nChannelsForDeviceSpec(spec);
}

} // namespace Lzl::Amp2
