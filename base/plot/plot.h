#pragma once

// The plot layer: a plot widget with axes and a canvas, items drawn on the canvas (curves,
// grid, legend), scale engines and divisions, legends and pickers, all on QPainter. Every
// plot of the program builds on these classes; a plot that needs more (spectrograms, EQ
// handles) adds items or subclasses here and never copies the layer.

#include "interval.h"
#include "plotaxis.h"
#include "scalediv.h"
#include "scalemap.h"

#include <QFrame>
#include <QList>

#include <array>
#include <memory>

namespace Lzk {

class AbstractScaleEngine;
class Legend;
class PlotItem;
class ScaleDraw;
class ScaleWidget;

class Plot : public QFrame
{
    Q_OBJECT
public:
    using enum PlotAxis::Id;
    enum LegendPosition { RightLegend, BottomLegend };

    static constexpr int DefaultMaxMajor = 8;
    static constexpr int DefaultMaxMinor = 5;

    explicit Plot(QWidget *parent = nullptr);
    ~Plot() override;

    QWidget *canvas() const { return m_canvas; }
    ScaleWidget *axisWidget(int axis) const;

    void enableAxis(int axis, bool on = true);
    bool axisEnabled(int axis) const;
    void setAxisTitle(int axis, const QString &title);

    // A fixed range; an engine that cannot show it (a log axis below or at zero) keeps the
    // last valid range and logs a warning.
    void setAxisScale(int axis, double minValue, double maxValue, double stepSize = 0.0);
    // A fixed division, used as it is.
    void setAxisScaleDiv(int axis, const ScaleDiv &scaleDiv);
    void setAxisAutoScale(int axis, bool on = true);
    bool axisAutoScale(int axis) const;
    void setAxisMaxMajor(int axis, int maxMajor);
    void setAxisMaxMinor(int axis, int maxMinor);
    void setAxisScaleEngine(int axis, std::unique_ptr<AbstractScaleEngine> engine);
    const AbstractScaleEngine *axisScaleEngine(int axis) const;
    // Takes ownership.
    void setAxisScaleDraw(int axis, ScaleDraw *scaleDraw);

    const ScaleDiv &axisScaleDiv(int axis) const;
    Interval axisInterval(int axis) const;
    // Axis values to canvas pixels and back.
    ScaleMap canvasMap(int axis) const;
    double transform(int axis, double value) const;
    double invTransform(int axis, double position) const;

    // The plot takes the legend as a child; null removes the current one.
    void insertLegend(Legend *legend, LegendPosition position = RightLegend);
    Legend *legend() const { return m_legend; }

    // The registry of attached items, sorted by z.
    const QList<PlotItem *> &itemList() const { return m_items; }
    QList<PlotItem *> itemList(int rtti) const;
    void setAutoDelete(bool autoDelete) { m_autoDelete = autoDelete; }
    bool autoDelete() const { return m_autoDelete; }

    // Recomputes the axes and repaints; changes of items call it on the next event loop turn.
    void replot();
    void updateAxes();
    void updateLayout();
    void updateLegend(const PlotItem *item);
    void itemChanged();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    virtual void drawItems(QPainter *painter,
                           const QRectF &canvasRect,
                           const std::array<ScaleMap, PlotAxis::Count> &maps) const;
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class PlotItem;
    friend class PlotCanvas;

    struct AxisData;

    void attachItem(PlotItem *item, bool on);
    void drawCanvas(QPainter *painter) const;
    AxisData &axis(int axis);
    const AxisData &axis(int axis) const;

    std::array<std::unique_ptr<AxisData>, PlotAxis::Count> m_axes;
    QWidget *m_canvas = nullptr; // child
    Legend *m_legend = nullptr;  // child
    LegendPosition m_legendPosition = RightLegend;
    QList<PlotItem *> m_items;
    bool m_autoDelete = true;
    bool m_replotPending = false;
};

} // namespace Lzk
