#include "sqllogging.h"

Q_LOGGING_CATEGORY(lcSql, "zk.base.sql", QtWarningMsg)
