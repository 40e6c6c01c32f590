#pragma once

#include <base/plot/interval.h>

#include <QObject>
#include <QPointer>
#include <QWidget>

class QDoubleSpinBox;

namespace Lzk {

class Plot;

// Two spin boxes on an axis, shown by a click on it, in which the user types the axis limits.
// The limits always stay at least one step apart.
class AxisAdjuster : public QObject
{
    Q_OBJECT
public:
    AxisAdjuster(int axis, double lowestLimit, double highestLimit, double step, Plot *plot);

    void setInterval(const Interval &interval);
    void setHiLimit(double hi);
    void setLoLimit(double lo);
    void setCmapLimitBoxesShown(bool shown);
    void toggleCmapLimitBoxes();
    void forceClose();
    void updateStyle();
    void updateLimitBoxSizes();
    void updateLimitBoxPositions();

    QDoubleSpinBox *lowerBox() const { return m_lowerBox; }
    QDoubleSpinBox *upperBox() const { return m_upperBox; }

signals:
    void limitsChanged(double loLimit, double hiLimit);
    void editedByUser();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isVertical() const;

    // Guarded as widgets: events still arrive while their own parts are being destroyed.
    QPointer<QWidget> m_axisWidget;
    QPointer<QWidget> m_plotWidget;
    Plot *m_plot = nullptr; // valid while m_plotWidget is
    int m_axis;
    double m_lowestLimit;
    double m_highestLimit;
    double m_step;
    QDoubleSpinBox *m_lowerBox = nullptr; // child of the axis widget
    QDoubleSpinBox *m_upperBox = nullptr; // child of the axis widget
    bool m_hovered = false;
};

} // namespace Lzk
