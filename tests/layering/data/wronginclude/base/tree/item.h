#pragma once

#include <base/core/value.h>
