#include "frequencyscaledraw.h"

#include <QLocale>

#include <cmath>

namespace Lzk {

PlotText FrequencyScaleDraw::label(double value) const
{
    if (value == 0.0)
        return QStringLiteral("%1").arg(value);
    const double q = value / 1000.0;
    const double w = std::trunc(q);
    if (q - w >= 0.0 && q - w < 0.001)
        return QStringLiteral("%1k").arg(qint64(w));
    return QStringLiteral("%1").arg(QString::number(value, 'g', QLocale::FloatingPointShortest));
}

} // namespace Lzk
