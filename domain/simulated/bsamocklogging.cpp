#include "bsamocklogging.h"

Q_LOGGING_CATEGORY(lcBsaMock, "zk.domain.simulated.bsa", QtWarningMsg)
