#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace Lzk {
class Device;
} // namespace Lzk

namespace Lzl {

// The texts a device's diagnostic and consistency state call for, in a fixed order; empty for
// a null device. This form leaves out the preset-library texts, which need the library version
// that the device's preset list reports.
QStringList diagnosticMsgs(const Lzk::Device *device);
// With the library version the preset list reports (none when it reports none): devices with a
// read-only library also get a text when the version is missing or 255 (library incomplete).
QStringList diagnosticMsgs(const Lzk::Device *device, std::optional<quint8> presetLibVersion);

// "Offline", "Virtual" without network address or serial port, else the connection's own text.
// A null device counts as offline.
QString connectionString(const Lzk::Device *device);

// Trimmed; anything but ASCII letters, digits, "_", "(", ")" and blank becomes "_"; cut to the
// maximum preset-name length; "(unnamed)" when nothing is left.
QString makeSafePresetName(const QString &name);

} // namespace Lzl
