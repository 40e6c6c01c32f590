#pragma once

#include <base/tree/item.h>
