#pragma once

#include "../../core/value.h"
#include <base/tree/item.h>
