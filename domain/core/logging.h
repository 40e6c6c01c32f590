#pragma once

#include <QLoggingCategory>

// One category per area of the domain library, apart from the base library's, so that each
// layer can be filtered on its own; debug output stays off unless QT_LOGGING_RULES turns it on.
Q_DECLARE_LOGGING_CATEGORY(lcDomainFirmware)
Q_DECLARE_LOGGING_CATEGORY(lcDomainCrypto)
Q_DECLARE_LOGGING_CATEGORY(lcDomainResources)
Q_DECLARE_LOGGING_CATEGORY(lcDomainSync)
Q_DECLARE_LOGGING_CATEGORY(lcDomainUserPresets)
Q_DECLARE_LOGGING_CATEGORY(lcDomainDeviceUtils)
