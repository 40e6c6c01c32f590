#include "stylableplotpicker.h"

#include <base/plot/plot.h>

namespace Lzk {

StylablePlotPicker::StylablePlotPicker(Plot *plot)
    : PlotPicker(PlotAxis::xBottom, PlotAxis::yLeft, AlwaysOn, plot->canvas())
{}

PlotText StylablePlotPicker::trackerTextF(const QPointF &position) const
{
    PlotText text(trackerString(position));
    text.setColor(m_textColor);
    text.setBackgroundBrush(m_background);
    return text;
}

} // namespace Lzk
