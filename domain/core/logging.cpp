#include "logging.h"

Q_LOGGING_CATEGORY(lcDomainFirmware, "zk.domain.firmware", QtWarningMsg)
Q_LOGGING_CATEGORY(lcDomainCrypto, "zk.domain.crypto", QtWarningMsg)
Q_LOGGING_CATEGORY(lcDomainResources, "zk.domain.resources", QtWarningMsg)
Q_LOGGING_CATEGORY(lcDomainSync, "zk.domain.sync", QtWarningMsg)
Q_LOGGING_CATEGORY(lcDomainUserPresets, "zk.domain.userpresets", QtWarningMsg)
Q_LOGGING_CATEGORY(lcDomainDeviceUtils, "zk.domain.deviceutils", QtWarningMsg)
