#include "devicetypes.h"

#include <algorithm>
#include <array>

namespace Lzk {

namespace {

namespace T = DeviceTypes;

constexpr std::array<DeviceTypeRow, 9> s_deviceTypes{{
    {T::Wbrn2, QLatin1StringView("Wbrn2")},
    {T::Type72, QLatin1StringView("Type72")},
    {T::Kt2, QLatin1StringView("Kt2")},
    {T::Type154, QLatin1StringView("Type154")},
    {T::DspAmp, QLatin1StringView("DspAmp")},
    {T::DspAmpController, QLatin1StringView("DspAmpController")},
    {T::Jx257, QLatin1StringView("Jx257")},
    {T::BeamSteering, QLatin1StringView("BeamSteering")},
    {T::Jx1025, QLatin1StringView("Jx1025")},
}};

} // namespace

std::span<const DeviceTypeRow> deviceTypeTable()
{
    return s_deviceTypes;
}

const DeviceTypeRow *deviceTypeRow(DeviceTypeId id)
{
    const auto it = std::find_if(s_deviceTypes.begin(), s_deviceTypes.end(), [id](const auto &row) {
        return row.id == id;
    });
    return it == s_deviceTypes.end() ? nullptr : &*it;
}

} // namespace Lzk
