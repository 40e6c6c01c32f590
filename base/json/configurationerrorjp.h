#pragma once

#include "jsonpath.h"

#include <base/core/exception.h>

namespace Lzk {

// A configuration error whose subject is the JSON path of the offending value.
class ConfigurationErrorJP : public ConfigurationError
{
public:
    ConfigurationErrorJP(const JsonPath &path, const QString &reason);
};

} // namespace Lzk
