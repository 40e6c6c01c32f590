#include "appstyleconfig.h"

#include <app/core/scaler.h>

void AppStyleConfig::initPalette(const QString &liveStyleDir)
{
    s_liveStyleDir = liveStyleDir;
    Lzk::Scaler::init(10.0);
}

QString AppStyleConfig::initAndBuildStylesheet(const QWidget *)
{
    return {};
}

bool AppStyleConfig::isLiveStylingActive()
{
    return !s_liveStyleDir.isEmpty();
}
