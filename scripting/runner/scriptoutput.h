#pragma once

#include <QString>

namespace Zks::Scr {

// Creates "scr-out" in the current directory and a fresh folder for this run inside it.
// False with a log line when that fails.
bool prepareOutDir();
// The run's output folder; empty before prepareOutDir.
QString outDir();

} // namespace Zks::Scr
