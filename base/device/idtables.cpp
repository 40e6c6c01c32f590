#include "idtables.h"

#include <algorithm>
#include <array>

namespace Lzk {

namespace {

template <typename Row, size_t N, typename Id>
const Row *rowById(const std::array<Row, N> &table, Id id)
{
    const auto it
        = std::find_if(table.begin(), table.end(), [id](const Row &row) { return row.id == id; });
    return it == table.end() ? nullptr : &*it;
}

using D = PresetDefinition;
using F = ImageFamily;
namespace P = PresetTypes;

constexpr std::array<PresetTypeRow, 14> s_presetTypes{{
    {P::Jx250, QLatin1StringView("Jx250"), D::Jx, F::Jx},
    {P::Jx251, QLatin1StringView("Jx251"), D::Jx, F::Jx},
    {P::Rdmx, QLatin1StringView("Rdmx"), D::Rdmx, F::Rdmx},
    {P::Jx360, QLatin1StringView("Jx360"), D::Jx, F::Jx},
    {P::Kt2, QLatin1StringView("Kt2"), D::Kt2, F::None},
    {P::DaXover, QLatin1StringView("DaXover"), D::DaXover, F::DaXover},
    {P::DaGlobal, QLatin1StringView("DaGlobal"), D::DaGlobal, F::DaGlobal},
    {P::DaAmp, QLatin1StringView("DaAmp"), D::DaAmp, F::DaAmp},
    {P::DaChannel, QLatin1StringView("DaChannel"), D::DaGlobal, F::None},
    {P::Wbrn2, QLatin1StringView("Wbrn2"), D::Wbrn2, F::Zpr},
    {P::Zpr, QLatin1StringView("Zpr"), D::Zpr, F::Zpr},
    {P::ZprUser, QLatin1StringView("ZprUser"), D::ZprUser, F::ZprUser},
    {P::VirtualMatrix, QLatin1StringView("VirtualMatrix"), D::VirtualMatrix, F::None},
    {P::VirtualMatrixEq, QLatin1StringView("VirtualMatrixEq"), D::VirtualMatrix, F::None},
}};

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

std::span<const PresetTypeRow> presetTypeTable()
{
    return s_presetTypes;
}

const PresetTypeRow *presetTypeRow(PresetTypeId id)
{
    return rowById(s_presetTypes, id);
}

std::span<const DeviceTypeRow> deviceTypeTable()
{
    return s_deviceTypes;
}

const DeviceTypeRow *deviceTypeRow(DeviceTypeId id)
{
    return rowById(s_deviceTypes, id);
}

QLatin1StringView imageFamilyName(ImageFamily family)
{
    switch (family) {
    case ImageFamily::None:
        return QLatin1StringView("none");
    case ImageFamily::Jx:
        return QLatin1StringView("JX");
    case ImageFamily::Rdmx:
        return QLatin1StringView("RDMX");
    case ImageFamily::DaXover:
        return QLatin1StringView("speaker crossover");
    case ImageFamily::DaGlobal:
        return QLatin1StringView("DSP amp global");
    case ImageFamily::DaAmp:
        return QLatin1StringView("power amplifier");
    case ImageFamily::Zpr:
        return QLatin1StringView("ZPR");
    case ImageFamily::ZprUser:
        return QLatin1StringView("ZPR user preset");
    }
    return {};
}

} // namespace Lzk
