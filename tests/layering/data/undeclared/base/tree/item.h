#pragma once

#include <base/core/value.h>
#include <base/protocol/link.h>
