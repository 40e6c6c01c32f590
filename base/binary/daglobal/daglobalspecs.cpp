#include "daglobalspecs.h"

namespace DAGlobalBin {

namespace {

Lzk::DeviceSpecMini platformSpec(int vendor, int type, quint16 modelId)
{
    return Lzk::DeviceSpecMini(Lzk::VendorId(vendor), Lzk::DeviceTypeId{type}, {modelId});
}

} // namespace

const Lzk::DeviceSpecMini &Spec4A4C()
{
    static const Lzk::DeviceSpecMini spec = platformSpec(1, 177, 1);
    return spec;
}

const Lzk::DeviceSpecMini &Spec4A8C()
{
    static const Lzk::DeviceSpecMini spec = platformSpec(1, 177, 2);
    return spec;
}

const Lzk::DeviceSpecMini &SpecJX104D()
{
    static const Lzk::DeviceSpecMini spec = platformSpec(4, 176, 1);
    return spec;
}

const Lzk::DeviceSpecMini &SpecVid31Amp()
{
    static const Lzk::DeviceSpecMini spec = platformSpec(0x31, 176, 1);
    return spec;
}

const Lzk::DeviceSpecMini &SpecKT3Prototype()
{
    static const Lzk::DeviceSpecMini spec = platformSpec(1, 176, 256);
    return spec;
}

const Lzk::DeviceSpecMini &SpecZarvo2025()
{
    static const Lzk::DeviceSpecMini spec = platformSpec(1, 176, 1);
    return spec;
}

} // namespace DAGlobalBin
