#include "daglobalspecs.h"

#include <base/device/idtables.h>

#include <utility>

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

quint32 defaultHwFeat(const Lzk::DeviceSpecMini &spec)
{
    if (spec == Spec4A8C() || spec == SpecKT3Prototype())
        return 3;
    if (spec == SpecZarvo2025())
        return 31;
    return 1;
}

} // namespace DAGlobalBin

namespace Lzk {

int Amp2::nChannelsForDeviceSpec(const DeviceSpecMini &spec)
{
    using namespace DAGlobalBin;
    // Table order decides.
    const std::pair<const DeviceSpecMini &, int> models[] = {
        {Spec4A4C(), 4},
        {SpecJX104D(), 4},
        {SpecVid31Amp(), 4},
        {Spec4A8C(), 8},
        {SpecKT3Prototype(), 8},
        {SpecZarvo2025(), 10},
    };
    for (const auto &[model, channels] : models) {
        if (spec == model)
            return channels;
    }
    return 0;
}

int maxAmpCount(const DeviceSpecMini &spec)
{
    if (spec == DAGlobalBin::SpecJX104D() || spec == DAGlobalBin::SpecVid31Amp())
        return 4;
    if (spec.deviceTypeId == DeviceTypes::DspAmp)
        return 0;
    return Amp2::nChannelsForDeviceSpec(spec);
}

} // namespace Lzk
