#include "logging.h"

Q_LOGGING_CATEGORY(lcApp, "zk.app.shell", QtWarningMsg)
Q_LOGGING_CATEGORY(lcStyle, "zk.app.style", QtWarningMsg)
Q_LOGGING_CATEGORY(lcQml, "zk.app.qml", QtWarningMsg)
