#pragma once

#include <base/device/devicespecmini.h>
#include <base/presetlists/presetinfolist.h>
#include <base/presettree/tiaddr.h>

#include <QByteArray>
#include <QList>

#include <memory>

namespace Lzk {
class DPreset;
class DeviceConfigRepo;
} // namespace Lzk

// What the simulated Amp2 device needs of the Amp2 preset scheme.
namespace Lzl::Amp2 {

// An empty global preset with one input and one output per channel of the model, output i
// fed by input i.
std::unique_ptr<Lzk::DPreset> buildEmptyPreset(const Lzk::DeviceConfigRepo *repo,
                                               const Lzk::DeviceSpecMini &spec);

// The speaker-preset info record (head and one channel record per output) of a speaker
// preset stored under `index`.
QByteArray buildXoverPresetInfoBin(const Lzk::DPreset *preset,
                                   const Lzk::PresetInfoList::Index &index);
// The power-amp preset info record (head and one record per operation mode) of a power-amp
// preset stored under `index`.
QByteArray buildPowerAmpPresetInfoBin(const Lzk::DPreset *preset,
                                      const Lzk::PresetInfoList::Index &index);

namespace FlexRoute {
// The outputs whose input reference names the logical channel at `lcAddr`.
QList<Lzk::TIAddr> outputMultiMapForLC(const Lzk::DPreset *preset, const Lzk::TIAddr &lcAddr);
} // namespace FlexRoute

} // namespace Lzl::Amp2
