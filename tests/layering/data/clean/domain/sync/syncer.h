#pragma once

#include <base/dsp/filters/filter.h>
#include <domain/sync/syncer.h>
