#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QWidget>

class QBrush;
class QPen;

namespace Lzk {

class ClickableIcon;
class Plot;
class PlotItem;
class PlotLegendItem;

// A legend inside the canvas that a click hides and a small icon brings back. Reports the
// item whose entry is under the mouse, so plots can highlight the hovered curve.
class HideableLegend : public QObject
{
    Q_OBJECT
public:
    static constexpr QSize IconSize{32, 32};

    HideableLegend(Plot *plot, bool ownsItem);
    ~HideableLegend() override;

    void showLegend();
    void hideLegend();
    void setHoveredItem(PlotItem *item);
    PlotItem *hoveredItem() const { return m_hoveredItem; }

    void setMaxColumns(unsigned int columns);
    QPen textPen() const;
    void setTextPen(const QPen &pen);
    QBrush backgroundBrush() const;
    void setBackgroundBrush(const QBrush &brush);

    PlotLegendItem *legendItem() const { return m_legendItem; }
    ClickableIcon *showIcon() const { return m_showIcon; }

signals:
    void hoveredItemChanged(Lzk::PlotItem *hovered, Lzk::PlotItem *unhovered);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Guarded as a widget: events still arrive while the plot part is being destroyed.
    QPointer<QWidget> m_plotWidget;
    Plot *m_plot = nullptr; // valid while m_plotWidget is
    QPointer<QWidget> m_canvas;
    PlotLegendItem *m_legendItem = nullptr;
    ClickableIcon *m_showIcon = nullptr; // child of the canvas
    PlotItem *m_hoveredItem = nullptr;
    bool m_ownsItem = false;
};

} // namespace Lzk
