#pragma once

#include <base/plot/plotpicker.h>

#include <QBrush>
#include <QColor>

namespace Lzk {

class Plot;

// A picker whose tracker text comes from the subclass, in a colour and on a background the
// subclass chooses.
class StylablePlotPicker : public PlotPicker
{
    Q_OBJECT
public:
    explicit StylablePlotPicker(Plot *plot);

    virtual QString trackerString(const QPointF &position) const = 0;

protected:
    PlotText trackerTextF(const QPointF &position) const override;

    void setTextColor(const QColor &color) { m_textColor = color; }
    void setBackground(const QBrush &brush) { m_background = brush; }

private:
    QColor m_textColor;
    QBrush m_background{Qt::NoBrush};
};

} // namespace Lzk
