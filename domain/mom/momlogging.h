#pragma once

#include <QString>

namespace Lzl::Mom {

// Folder for the beam optimiser's log output; empty for none.
void setLoggingDir(const QString &dir);
QString loggingDir();

} // namespace Lzl::Mom
