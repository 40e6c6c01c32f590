#pragma once

#include <QLoggingCategory>

// One category per area of the application shell.
Q_DECLARE_LOGGING_CATEGORY(lcApp)
Q_DECLARE_LOGGING_CATEGORY(lcStyle)
Q_DECLARE_LOGGING_CATEGORY(lcQml)
