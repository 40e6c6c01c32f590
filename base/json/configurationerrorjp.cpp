#include "configurationerrorjp.h"

namespace Lzk {

ConfigurationErrorJP::ConfigurationErrorJP(const JsonPath &path, const QString &reason)
    : ConfigurationError(path.toString(), reason)
{}

} // namespace Lzk
