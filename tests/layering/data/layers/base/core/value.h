#pragma once

#include <domain/sync/syncer.h>
