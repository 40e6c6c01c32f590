#include "daglobalspecs.h"

#include <base/device/idtables.h>

namespace DAGlobalBin {

namespace {

Lzk::DeviceSpecMini platformSpec(int vendor, Lzk::DeviceTypeId type, quint16 modelId)
{
    return Lzk::DeviceSpecMini(Lzk::VendorId(vendor), type, {modelId});
}

using Lzk::DeviceTypes::DspAmp;
using Lzk::DeviceTypes::DspAmpController;

} // namespace

const Lzk::DeviceSpecMini &Spec4A4C()
{
    static const Lzk::DeviceSpecMini spec = platformSpec(1, DspAmpController, 1);
    return spec;
}

const Lzk::DeviceSpecMini &Spec4A8C()
{
    static const Lzk::DeviceSpecMini spec = platformSpec(1, DspAmpController, 2);
    return spec;
}

const Lzk::DeviceSpecMini &SpecJX104D()
{
    static const Lzk::DeviceSpecMini spec = platformSpec(4, DspAmp, 1);
    return spec;
}

const Lzk::DeviceSpecMini &SpecVid31Amp()
{
    static const Lzk::DeviceSpecMini spec = platformSpec(0x31, DspAmp, 1);
    return spec;
}

const Lzk::DeviceSpecMini &SpecKT3Prototype()
{
    static const Lzk::DeviceSpecMini spec = platformSpec(1, DspAmp, 256);
    return spec;
}

const Lzk::DeviceSpecMini &SpecZarvo2025()
{
    static const Lzk::DeviceSpecMini spec = platformSpec(1, DspAmp, 1);
    return spec;
}

} // namespace DAGlobalBin
