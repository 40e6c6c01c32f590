#pragma once

#include "plottext.h"

#include <QObject>
#include <QPoint>
#include <QPointer>

namespace Lzk {

class Plot;

// Follows the mouse over a plot's canvas and shows a tracker text beside it.
class PlotPicker : public QObject
{
    Q_OBJECT
public:
    enum DisplayMode { AlwaysOff = 0, AlwaysOn = 1, ActiveOnly = 2 };

    // The canvas of a Plot; the picker becomes its child.
    PlotPicker(int xAxis, int yAxis, DisplayMode trackerMode, QWidget *canvas);
    ~PlotPicker() override;

    QWidget *canvas() const { return m_canvas; }
    Plot *plot() const;
    void setTrackerMode(DisplayMode mode);
    DisplayMode trackerMode() const { return m_trackerMode; }

    // (-1, -1) while the mouse is not over the canvas.
    QPoint trackerPosition() const { return m_trackerPosition; }
    PlotText trackerText(const QPoint &position) const;
    // Where the text is drawn for the current position; empty when nothing is shown.
    QRect trackerRect(const QFont &font) const;
    QPointF invTransform(const QPoint &position) const;

protected:
    // Default: "x, y" of the position in plot coordinates.
    virtual PlotText trackerTextF(const QPointF &position) const;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class PickerTracker;
    void drawTracker(QPainter *painter) const;
    void setTrackerPosition(const QPoint &position);

    QPointer<QWidget> m_canvas;
    QWidget *m_tracker = nullptr; // child of the canvas, paints the text
    int m_xAxis;
    int m_yAxis;
    DisplayMode m_trackerMode;
    QPoint m_trackerPosition{-1, -1};
};

} // namespace Lzk
