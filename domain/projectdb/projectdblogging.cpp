#include "projectdblogging.h"

Q_LOGGING_CATEGORY(lcProjectDb, "zk.domain.projectdb", QtWarningMsg)
